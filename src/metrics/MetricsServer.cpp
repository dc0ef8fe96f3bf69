#include "MetricsServer.h"

#include "MetricsEndpoint.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QThread>
#include <future>

class TMetricsServer::TThread final : public QThread {
  public:
    TThread(const TMetricsState &runState, TListenAddress listenAddress)
        : state(runState), address(std::move(listenAddress)) {}

    // Empty once listening, else why not.
    std::future<QString> listening() { return outcome.get_future(); }

  protected:
    void run() override {
        // The endpoint owns the listener (bind takes it over): both go when the thread ends.
        auto *listener = new TGuardedTcpServer(TConnectionLimits{});
        TMetricsEndpoint endpoint(state, *listener);
        listener->setParent(&endpoint);
        if (!listener->listen(QHostAddress(address.host), address.port)) {
            outcome.set_value(QStringLiteral("cannot listen on %1 for --metrics: %2")
                                  .arg(address.Text(), listener->errorString()));
            return;
        }
        endpoint.bind(listener);
        outcome.set_value(QString());
        exec();
    }

  private:
    const TMetricsState &state;
    const TListenAddress address;
    std::promise<QString> outcome;
};

TMetricsServer::TMetricsServer(const TMetricsState &runState) : state(runState) {}

TMetricsServer::~TMetricsServer() {
    if (thread) {
        thread->quit();
        thread->wait();
    }
}

bool TMetricsServer::Start(const TListenAddress &address, QString *reason) {
    // The HTTP server makes a TLS configuration it never uses, and Qt would load its TLS
    // backend plugin and OpenSSL for it (4 MiB resident). Plain HTTP needs no plugin at all;
    // without one, Qt's complaint that there is no TLS says nothing to the user.
    QCoreApplication::setLibraryPaths({});
    QLoggingCategory::setFilterRules(QStringLiteral("qt.network.ssl.warning=false"));
    thread = std::make_unique<TThread>(state, address);
    std::future<QString> listening = thread->listening();
    thread->start();
    *reason = listening.get();
    if (reason->isEmpty())
        return true;
    thread->wait();
    thread.reset();
    return false;
}
