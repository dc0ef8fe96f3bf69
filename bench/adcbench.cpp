// adcbench: measures adcview against a bare Qt Widgets window on the X server in DISPLAY, each
// figure in the same run as its baseline, and prints one table of medians with min and max.
//
//   adcbench ADCVIEW BARE_WINDOW TICK_BENCH [--runs N] [--startup-runs N] [--poll-seconds S]
//            [--ticks T] [--work DIR] [--startup-only]
//
// Start-up, as a user waits for it: from just before the program is spawned to the MapNotify of
// its first top-level window, seen on the root window (selected before the spawn), in wall time
// and in CPU time (user + sys of all its threads, those already ended included, read from the
// process's CPU clock as the MapNotify is read, before the round trip that names the window's
// owner), with the page faults taken by then; the programs in turn, the order alternating from
// run to run. Both programs get the session bus in DBUS_SESSION_BUS_ADDRESS (scripts/bench
// starts one): without it, the first use of the bus would start one inside the measurement.
// Peak memory: the maximum resident set size that wait4 reports
// once the window is closed. Polling: both programs run at once; after Go, the CPU time (user +
// sys, to the nanosecond, from /proc/PID/task/*/schedstat) of each over the same S seconds, and
// the scan times that the simulated library records (record=FILE). In-process costs come from
// TICK_BENCH (Google Benchmark), repeated N times.

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QSysInfo>
#include <QtGlobal>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock; // CLOCK_MONOTONIC, the clock the simulator records with
using std::chrono::milliseconds;

constexpr double PeriodMs = 200.0;
constexpr int SettleMs = 500;      // after the window is mapped, before it is closed
constexpr int PollSettleMs = 1000; // before Go, and between Go and the CPU window
constexpr int MapTimeoutMs = 20000;
constexpr int CallgrindTimeoutMs = 180000; // a program under callgrind, on a loaded machine

// The targets, met by the program.
constexpr double StartupRatioTarget = 1.10;        // against the bare window
constexpr double StartupButtonsRatioTarget = 1.05; // against two buttons and a label
constexpr double MemoryRatioTarget = 1.10;
constexpr double PollingCoreTarget = 0.2;     // % of one core
constexpr double MeanPeriodTarget = 0.1;      // ms from 200 ms
constexpr double P99DeviationTarget = 2.0;    // ms
constexpr double ReadingTextTarget = 200;     // ns per call
constexpr double TrendRatioTarget = 2.0;      // polling CPU, trend window open against closed
constexpr double TrendToolsRatioTarget = 1.2; // fitted with the cursor shown, against as it opens

[[noreturn]] void Fail(const std::string &why) {
    std::fprintf(stderr, "adcbench: %s\n", why.c_str());
    std::exit(1);
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}
long long Ns(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

struct Stats {
    double median = 0, min = 0, max = 0;
};

Stats Summarise(std::vector<double> values) {
    if (values.empty())
        Fail("no values to summarise");
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

// User + system time of all threads of a running process so far, ended threads included.
long long ProcessCpuNs(pid_t pid) {
    clockid_t clock{};
    timespec cpu{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &cpu) != 0)
        Fail("cannot read the CPU clock of process " + std::to_string(pid));
    return static_cast<long long>(cpu.tv_sec) * 1000000000LL + cpu.tv_nsec;
}

// The page faults (minor and major) a running process has taken so far, from /proc/PID/stat.
long long ProcessFaults(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(file, stat);
    // The fields after the command's name, which is in parentheses and may hold spaces.
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos)
        Fail("cannot read /proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    long long minor = 0, major = 0;
    // state ppid pgrp session tty_nr tpgid flags minflt cminflt majflt
    for (int index = 3; index <= 12 && fields >> field; ++index) {
        if (index == 10)
            minor = std::atoll(field.c_str());
        else if (index == 12)
            major = std::atoll(field.c_str());
    }
    return minor + major;
}

// The 1-, 5- and 15-minute load averages: how busy the machine was around the figures.
std::string LoadAverage() {
    std::ifstream loadavg("/proc/loadavg");
    std::string one, five, fifteen;
    loadavg >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// What a process has used by the time its window is mapped.
struct AtMap {
    long long cpuNs = 0, faults = 0;
};

// ---- the X server -------------------------------------------------------------------------

class XServer {
  public:
    XServer() {
        display = XOpenDisplay(nullptr);
        if (!display)
            Fail("cannot open the X display (run under scripts/xvfb-session, as scripts/bench "
                 "does)");
        // A window may be gone by the time its property is read: ignore such errors.
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        root = DefaultRootWindow(display);
        XSelectInput(display, root, SubstructureNotifyMask);
        pidAtom = XInternAtom(display, "_NET_WM_PID", False);
        protocolsAtom = XInternAtom(display, "WM_PROTOCOLS", False);
        deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
        XSync(display, False);
    }
    ~XServer() { XCloseDisplay(display); }
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // The first top-level window of process pid to be mapped from now on, and when its
    // MapNotify was read; fails after timeoutMs. With used, also what the process had used then.
    Window waitForMap(pid_t pid, Clock::time_point &seen, AtMap *used = nullptr,
                      int timeoutMs = MapTimeoutMs) {
        const auto deadline = Clock::now() + milliseconds(timeoutMs);
        for (;;) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                const auto now = Clock::now();
                if (event.type != MapNotify)
                    continue;
                // Read before the round trip for the window's owner: the program runs on.
                AtMap usage{};
                if (used) {
                    usage.cpuNs = ProcessCpuNs(pid);
                    usage.faults = ProcessFaults(pid);
                }
                if (event.xmap.event == root && !event.xmap.override_redirect &&
                    windowPid(event.xmap.window) == pid) {
                    seen = now;
                    if (used)
                        *used = usage;
                    return event.xmap.window;
                }
            }
            if (Clock::now() > deadline)
                Fail("no window of process " + std::to_string(pid) + " was mapped in time");
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, 5);
        }
    }

    // What a window manager's close box sends.
    void close(Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocolsAtom;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(deleteAtom);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }

  private:
    pid_t windowPid(Window window) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *data = nullptr;
        pid_t pid = 0;
        if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success &&
            data) {
            if (type == XA_CARDINAL && format == 32 && items == 1)
                pid = static_cast<pid_t>(*reinterpret_cast<unsigned long *>(data));
            XFree(data);
        }
        return pid;
    }

    Display *display = nullptr;
    Window root = 0;
    Atom pidAtom = None, protocolsAtom = None, deleteAtom = None;
};

// ---- processes ----------------------------------------------------------------------------

// Starts command (a program's path and its arguments) with this process's environment, less
// QT_QPA_PLATFORM and KORVEX_SIM, plus extra; its output goes to log.
pid_t Spawn(const std::vector<std::string> &command, const std::vector<std::string> &extra,
            const std::string &log) {
    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry) {
        const std::string item = *entry;
        if (item.rfind("QT_QPA_PLATFORM=", 0) != 0 && item.rfind("KORVEX_SIM=", 0) != 0)
            environment.push_back(item);
    }
    environment.insert(environment.end(), extra.begin(), extra.end());
    std::vector<char *> envp;
    for (std::string &item : environment)
        envp.push_back(item.data());
    envp.push_back(nullptr);

    std::vector<std::string> words = command;
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        Fail("cannot start " + command.front() + ": " + std::strerror(failed));
    return pid;
}

// The same for a program with at most one argument.
pid_t Spawn(const std::string &program, const std::vector<std::string> &extra,
            const std::string &log, const std::string &argument = {}) {
    std::vector<std::string> command{program};
    if (!argument.empty())
        command.push_back(argument);
    return Spawn(command, extra, log);
}

// Closes the program's window and waits for it to end; its peak resident set in KiB.
long CloseAndReap(XServer &x, pid_t pid, Window window, const std::string &name,
                  int timeoutMs = 10000) {
    x.close(window);
    const auto deadline = Clock::now() + milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        rusage usage{};
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) {
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                Fail(name + " did not exit with status 0 when its window was closed");
            return usage.ru_maxrss;
        }
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            Fail(name + " did not end within " + std::to_string(timeoutMs / 1000) +
                 " s of its window being closed");
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
}

// User + system time of every thread of the process so far, in nanoseconds.
long long CpuNs(pid_t pid) {
    long long total = 0;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto &task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream stat(task.path() / "schedstat");
        long long onCpu = 0;
        if (stat >> onCpu)
            total += onCpu;
    }
    return total;
}

void Sleep(int ms) {
    std::this_thread::sleep_for(milliseconds(ms));
}
void SleepUntil(Clock::time_point when) {
    std::this_thread::sleep_until(when);
}

std::string Run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        Fail("'" + program.toStdString() + " " + arguments.join(QLatin1Char(' ')).toStdString() +
             "' failed: " + process.readAllStandardError().toStdString());
    return process.readAllStandardOutput().toStdString();
}

// ---- the measurements ---------------------------------------------------------------------

struct Options {
    std::string adcview, bare, tickBench, work = ".";
    int runs = 10;        // polling runs, and repetitions of the in-process costs
    int startupRuns = 16; // start-up runs, each of every program once
    int pollSeconds = 30;
    int ticks = 200;
    bool startupOnly = false;
    bool trend = false;      // also poll with the trend window open
    bool trendTools = false; // every other run, the trend fitted to the signal, the cursor shown
};

// One program's start-ups, run by run.
struct Startups {
    std::vector<double> wallMs, cpuMs, rssMiB, faults;
};

struct Figures {
    Startups adc, bare, text, buttons;
    std::vector<double> startRatio, textStartRatio, buttonsStartRatio, buttonsCpuRatio;
    std::vector<double> rssRatio, textRssRatio;
    double adcInstructions = 0, buttonsInstructions = 0; // millions, to the first map
    std::vector<double> timerCpuMs, timerTickCpuUs;
    std::vector<double> adcPollRssMiB, bareIdleRssMiB, pollRssRatio;
    std::vector<double> adcCpuMs, bareCpuMs, tickCpuUs, corePercent;
    std::vector<double> trendTickCpuUs, trendRatio; // polling with the trend window open
    std::vector<double> trendToolsTickCpuUs;        // the same, fitted, with the cursor shown
    std::vector<double> meanDevMs, medianDevMs, p99DevMs;
    std::map<std::string, std::vector<double>> micro; // per-call time, in its own unit
    std::map<std::string, std::string> microUnit;
};

const std::string SimulatedDevice = "slot0=0x8070:Simulated ADC";

struct Startup {
    double wallMs = 0, cpuMs = 0, rssMiB = 0, faults = 0;
};

// One start-up of one program: exec to mapped in wall and CPU time with the page faults by then,
// and the peak resident set.
Startup StartOnce(XServer &x, const Options &o, const std::string &program, const std::string &name,
                  const std::string &argument = {}) {
    const auto started = Clock::now();
    const pid_t pid =
        Spawn(program, {"KORVEX_SIM=" + SimulatedDevice}, o.work + "/" + name + ".log", argument);
    Clock::time_point mapped;
    AtMap used;
    const Window window = x.waitForMap(pid, mapped, &used);
    Sleep(SettleMs);
    const long rssKiB = CloseAndReap(x, pid, window, name);
    return {Ms(mapped - started), static_cast<double>(used.cpuNs) / 1e6,
            static_cast<double>(rssKiB) / 1024.0, static_cast<double>(used.faults)};
}

void Keep(Startups &into, const Startup &one) {
    into.wallMs.push_back(one.wallMs);
    into.cpuMs.push_back(one.cpuMs);
    into.rssMiB.push_back(one.rssMiB);
    into.faults.push_back(one.faults);
}

void MeasureStartup(XServer &x, const Options &o, Figures &f) {
    // Warm the page cache and the font cache; not counted.
    StartOnce(x, o, o.adcview, "adcview");
    StartOnce(x, o, o.bare, "bare");
    StartOnce(x, o, o.bare, "bare", "--text");
    StartOnce(x, o, o.bare, "bare", "--buttons");
    for (int run = 0; run < o.startupRuns; ++run) {
        Startup adc, bare, text, buttons;
        if (run % 2 == 0) { // alternate the order
            adc = StartOnce(x, o, o.adcview, "adcview");
            buttons = StartOnce(x, o, o.bare, "bare", "--buttons");
            bare = StartOnce(x, o, o.bare, "bare");
            text = StartOnce(x, o, o.bare, "bare", "--text");
        } else {
            text = StartOnce(x, o, o.bare, "bare", "--text");
            bare = StartOnce(x, o, o.bare, "bare");
            buttons = StartOnce(x, o, o.bare, "bare", "--buttons");
            adc = StartOnce(x, o, o.adcview, "adcview");
        }
        Keep(f.adc, adc);
        Keep(f.bare, bare);
        Keep(f.text, text);
        Keep(f.buttons, buttons);
        f.startRatio.push_back(adc.wallMs / bare.wallMs);
        f.textStartRatio.push_back(adc.wallMs / text.wallMs);
        f.buttonsStartRatio.push_back(adc.wallMs / buttons.wallMs);
        f.buttonsCpuRatio.push_back(adc.cpuMs / buttons.cpuMs);
        f.rssRatio.push_back(adc.rssMiB / bare.rssMiB);
        f.textRssRatio.push_back(adc.rssMiB / text.rssMiB);
        std::fprintf(stderr,
                     "start-up run %d (wall ms / CPU ms / page faults / MiB): adcview %.1f / "
                     "%.1f / %.0f / %.1f, two buttons and a label %.1f / %.1f / %.0f / %.1f, "
                     "bare %.1f / %.1f / %.0f / %.1f, bare with text %.1f / %.1f / %.0f / %.1f; "
                     "load %s\n",
                     run + 1, adc.wallMs, adc.cpuMs, adc.faults, adc.rssMiB, buttons.wallMs,
                     buttons.cpuMs, buttons.faults, buttons.rssMiB, bare.wallMs, bare.cpuMs,
                     bare.faults, bare.rssMiB, text.wallMs, text.cpuMs, text.faults, text.rssMiB,
                     LoadAverage().c_str());
    }
}

// Instructions from exec to the return of Qt's call that shows the first window (it returns once
// the X server has mapped it), counted by callgrind: a start-up figure that the machine's load
// does not move. Millions.
double InstructionsToMap(XServer &x, const Options &o, const std::string &program,
                         const std::string &name, const std::string &argument = {}) {
    const std::string out = o.work + "/callgrind-" + name + ".out", upToMap = out + ".1";
    std::remove(upToMap.c_str());
    std::vector<std::string> command{"/usr/bin/valgrind", "--tool=callgrind",
                                     "--dump-after=QXcbWindow::show()",
                                     "--callgrind-out-file=" + out, program};
    if (!argument.empty())
        command.push_back(argument);
    const pid_t pid =
        Spawn(command, {"KORVEX_SIM=" + SimulatedDevice}, o.work + "/" + name + "-callgrind.log");
    Clock::time_point mapped;
    const Window window = x.waitForMap(pid, mapped, nullptr, CallgrindTimeoutMs);
    long long instructions = -1;
    const auto deadline = Clock::now() + milliseconds(CallgrindTimeoutMs);
    while (instructions < 0 && Clock::now() < deadline) {
        std::ifstream dump(upToMap);
        std::string line;
        while (std::getline(dump, line))
            if (line.rfind("totals: ", 0) == 0)
                instructions = std::atoll(line.c_str() + 8);
        if (instructions < 0)
            Sleep(100);
    }
    CloseAndReap(x, pid, window, name + " under callgrind", CallgrindTimeoutMs);
    if (instructions <= 0)
        Fail("callgrind wrote no count up to the map of " + name + " (" + upToMap + ")");
    std::fprintf(stderr, "instructions to the map: %s %.2f M\n", name.c_str(),
                 static_cast<double>(instructions) / 1e6);
    return static_cast<double>(instructions) / 1e6;
}

void MeasureInstructions(XServer &x, const Options &o, Figures &f) {
    f.adcInstructions = InstructionsToMap(x, o, o.adcview, "adcview");
    f.buttonsInstructions = InstructionsToMap(x, o, o.bare, "buttons", "--buttons");
}

std::vector<long long> ReadScanTimes(const std::string &path) {
    std::ifstream file(path);
    std::vector<long long> times;
    long long t = 0;
    while (file >> t)
        times.push_back(t);
    return times;
}

// Keys to a window, as a user would press them.
void PressKeys(Window window, const QStringList &keys) {
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
    Run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
}

// Opens the trend window of the program whose main window this is, from its context menu, and
// gives it TrendWidth x TrendHeight at the screen's top left, its main window under it: all of it
// on the screen (placed beside the main window, most of it would be off the screen, and the X
// server would copy only what shows); the trend window.
constexpr int TrendWidth = 1600, TrendHeight = 800;
constexpr int TrendFitSettleMs = 16000;
Window OpenTrend(XServer &x, pid_t pid, Window mainWindow) {
    PressKeys(mainWindow, {QStringLiteral("shift+F10")});
    Sleep(300); // the menu is built the first time it opens
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
    Clock::time_point seen;
    const Window trend = x.waitForMap(pid, seen);
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("windowsize"), QStringLiteral("--sync"), QString::number(trend),
         QString::number(TrendWidth), QString::number(TrendHeight)});
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(trend),
         QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("windowmove"),
         QStringLiteral("--sync"), QString::number(mainWindow), QStringLiteral("0"),
         QString::number(TrendHeight + 40)});
    return trend;
}

void PollOnce(XServer &x, const Options &o, Figures &f, int run) {
    const std::string record = o.work + "/scans-" + std::to_string(run + 1) + ".txt";
    std::remove(record.c_str());

    Clock::time_point seen;
    const pid_t bare = Spawn(o.bare, {}, o.work + "/bare.log");
    const Window bareWindow = x.waitForMap(bare, seen);
    const pid_t timer = Spawn(o.bare, {}, o.work + "/bare.log", "--tick");
    const Window timerWindow = x.waitForMap(timer, seen);
    const pid_t adc = Spawn(o.adcview, {"KORVEX_SIM=" + SimulatedDevice + ";record=" + record},
                            o.work + "/adcview.log");
    const Window adcWindow = x.waitForMap(adc, seen);
    // With --trend, a second adcview polls at the same time with its trend window open.
    pid_t trend = 0;
    Window trendMain = 0, trendWindow = 0;
    const bool tools = o.trendTools && run % 2 == 1;
    if (o.trend) {
        trend = Spawn(o.adcview, {"KORVEX_SIM=" + SimulatedDevice}, o.work + "/adcview-trend.log");
        trendMain = x.waitForMap(trend, seen);
        trendWindow = OpenTrend(x, trend, trendMain);
        if (tools)
            PressKeys(trendWindow, {QStringLiteral("ctrl+f")}); // Fit to Signal
        PressKeys(trendMain, {QStringLiteral("Return")});       // Go
        if (tools) {
            // The axis fits anew as the signals first rise to their full swing (the triangle's
            // takes 7.6 s): the steady state is measured, after one period of the slower one.
            Sleep(TrendFitSettleMs);
            // The pointer over the plot near now: the cursor shows and follows its reading
            // through the whole CPU window.
            Run(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(TrendWidth * 9 / 10),
                 QString::number(TrendHeight / 2)});
        }
    }
    Sleep(PollSettleMs);

    PressKeys(adcWindow, {QStringLiteral("Return")}); // Go
    const auto go = Clock::now();

    SleepUntil(go + milliseconds(PollSettleMs));
    const auto from = Clock::now();
    const long long adc0 = CpuNs(adc), bare0 = CpuNs(bare), timer0 = CpuNs(timer);
    const long long trend0 = trend ? CpuNs(trend) : 0;
    SleepUntil(from + std::chrono::seconds(o.pollSeconds));
    const long long adc1 = CpuNs(adc), bare1 = CpuNs(bare), timer1 = CpuNs(timer);
    const long long trend1 = trend ? CpuNs(trend) : 0;
    const auto to = Clock::now();

    // Enough ticks for the period figures, with a margin.
    SleepUntil(go + milliseconds(static_cast<int>((o.ticks + 1) * PeriodMs) + 600));
    if (trend) {
        x.close(trendWindow); // else the main window's close would leave the program running
        Sleep(200);
        CloseAndReap(x, trend, trendMain, "adcview with the trend open");
    }
    const double adcRss = static_cast<double>(CloseAndReap(x, adc, adcWindow, "adcview")) / 1024;
    const double bareRss = static_cast<double>(CloseAndReap(x, bare, bareWindow, "bare")) / 1024;
    CloseAndReap(x, timer, timerWindow, "bare --tick");

    const std::vector<long long> scans = ReadScanTimes(record);
    if (scans.size() < static_cast<std::size_t>(o.ticks) + 1)
        Fail("run " + std::to_string(run + 1) + ": only " + std::to_string(scans.size()) +
             " scans recorded in " + record + " (did Go reach the window?)");
    const auto ticksInWindow = std::count_if(
        scans.begin(), scans.end(), [&](long long t) { return t >= Ns(from) && t < Ns(to); });
    if (ticksInWindow == 0)
        Fail("no tick in the CPU window");

    const double window = Ms(to - from);
    const double adcMs = static_cast<double>(adc1 - adc0) / 1e6;
    const double bareMs = static_cast<double>(bare1 - bare0) / 1e6;
    f.adcCpuMs.push_back(adcMs);
    f.bareCpuMs.push_back(bareMs);
    const double timerMs = static_cast<double>(timer1 - timer0) / 1e6;
    f.timerCpuMs.push_back(timerMs);
    f.timerTickCpuUs.push_back(timerMs * 1000 / static_cast<double>(ticksInWindow));
    f.tickCpuUs.push_back((adcMs - bareMs) * 1000 / static_cast<double>(ticksInWindow));
    if (trend) {
        // Both programs tick five times a second over the same window.
        const double trendMs = static_cast<double>(trend1 - trend0) / 1e6;
        const double perTick = (trendMs - bareMs) * 1000 / static_cast<double>(ticksInWindow);
        if (tools) {
            f.trendToolsTickCpuUs.push_back(perTick);
        } else {
            f.trendTickCpuUs.push_back(perTick);
            f.trendRatio.push_back((trendMs - bareMs) / (adcMs - bareMs));
        }
    }
    f.corePercent.push_back((adcMs - bareMs) / window * 100);
    f.adcPollRssMiB.push_back(adcRss);
    f.bareIdleRssMiB.push_back(bareRss);
    f.pollRssRatio.push_back(adcRss / bareRss);

    std::vector<double> deviations, absolute;
    double sum = 0;
    for (int i = 1; i <= o.ticks; ++i) {
        const double period = static_cast<double>(scans[i] - scans[i - 1]) / 1e6;
        sum += period;
        deviations.push_back(period - PeriodMs);
        absolute.push_back(std::fabs(period - PeriodMs));
    }
    std::sort(absolute.begin(), absolute.end());
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(o.ticks)));
    f.meanDevMs.push_back(sum / o.ticks - PeriodMs);
    f.medianDevMs.push_back(Summarise(deviations).median);
    f.p99DevMs.push_back(absolute[rank - 1]);
    std::fprintf(stderr,
                 "polling run %d: CPU adcview %.2f ms, bare %.2f ms, bare with an empty timer "
                 "%.2f ms over %.1f s (%ld ticks); period mean %+.4f ms, p99 |dev| %.3f ms\n",
                 run + 1, adcMs, bareMs, timerMs, window / 1000, static_cast<long>(ticksInWindow),
                 f.meanDevMs.back(), f.p99DevMs.back());
}

void MeasureMicro(const Options &o, Figures &f) {
    const std::string json = Run(
        QString::fromStdString(o.tickBench),
        {QStringLiteral("--benchmark_repetitions=") + QString::number(o.runs),
         QStringLiteral("--benchmark_format=json"), QStringLiteral("--benchmark_min_time=0.5")});
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    const QJsonArray benchmarks = document.object().value(QStringLiteral("benchmarks")).toArray();
    for (const QJsonValue &value : benchmarks) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QStringLiteral("run_type")).toString() != QStringLiteral("iteration"))
            continue;
        const std::string name = entry.value(QStringLiteral("run_name")).toString().toStdString();
        f.micro[name].push_back(entry.value(QStringLiteral("cpu_time")).toDouble());
        f.microUnit[name] = entry.value(QStringLiteral("time_unit")).toString().toStdString();
    }
    for (const char *name :
         {"BM_Tick", "BM_TickAndRepaint", "BM_TickAndRepaintCold", "BM_ReadingText"})
        if (f.micro[name].empty())
            Fail(std::string("the in-process benchmark gave no ") + name);
}

// ---- the table ----------------------------------------------------------------------------

std::string Show(const Stats &s, int decimals) {
    char text[96];
    std::snprintf(text, sizeof text, "%.*f [%.*f .. %.*f]", decimals, s.median, decimals, s.min,
                  decimals, s.max);
    return text;
}

std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Show(const std::vector<double> &values, int decimals) {
    return values.empty() ? "" : Show(Summarise(values), decimals);
}

void Row(const std::string &figure, const std::string &adcview, const std::string &baseline,
         const std::string &result, const std::string &target = "", int verdict = -1) {
    std::printf("| %-44s | %-26s | %-30s | %-30s | %-10s | %-6s |\n", figure.c_str(),
                adcview.c_str(), baseline.c_str(), result.c_str(), target.c_str(),
                verdict < 0 ? ""
                : verdict   ? "met"
                            : "MISSED");
}

std::string CpuModel() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line))
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "unknown";
}

void PrintTable(const Options &o, const Figures &f, const std::string &loadBefore) {
    char date[64];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M %Z", std::localtime(&now));
    std::printf("\nadcview benchmark, %s; %ld cores, %s; %s; Qt %s; Release build\n", date,
                sysconf(_SC_NPROCESSORS_ONLN), CpuModel().c_str(),
                QSysInfo::prettyProductName().toStdString().c_str(), qVersion());
    std::printf("Load average (1, 5, 15 min) before: %s; after: %s\n", loadBefore.c_str(),
                LoadAverage().c_str());
    const char *bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::printf("Session bus: %s\n", bus && *bus ? bus : "none (each program would start one)");
    std::printf("Each figure: median [min .. max]; start-up: %d runs, each starting every program "
                "once, in alternating order; polling: %d runs, each measuring adcview and its "
                "baseline together.\n\n",
                o.startupRuns, o.runs);
    std::printf("| %-44s | %-26s | %-30s | %-30s | %-10s | %-6s |\n", "figure", "adcview",
                "baseline", "result", "target", "");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(28, '-').c_str(),
                std::string(32, '-').c_str(), std::string(32, '-').c_str(),
                std::string(12, '-').c_str(), std::string(8, '-').c_str());

    // What a user waits for: against the floor of a window of controls with text.
    const Stats buttonsRatio = Summarise(f.buttonsStartRatio);
    Row("start-up, exec to mapped, wall (ms)", Show(f.adc.wallMs, 1),
        "buttons " + Show(f.buttons.wallMs, 1), "ratio " + Show(buttonsRatio, 3), "<= 1.05 x",
        buttonsRatio.median <= StartupButtonsRatioTarget);
    Row("  ratio of the medians", "", "",
        Fixed(Summarise(f.adc.wallMs).median / Summarise(f.buttons.wallMs).median, 3));
    const Stats cpuRatio = Summarise(f.buttonsCpuRatio);
    Row("start-up, exec to mapped, CPU (ms)", Show(f.adc.cpuMs, 1),
        "buttons " + Show(f.buttons.cpuMs, 1), "ratio " + Show(cpuRatio, 3), "<= 1.05 x",
        cpuRatio.median <= StartupButtonsRatioTarget);
    Row("  ratio of the medians", "", "",
        Fixed(Summarise(f.adc.cpuMs).median / Summarise(f.buttons.cpuMs).median, 3));
    if (f.adcInstructions > 0)
        Row("start-up instructions, exec to mapped (M)", Fixed(f.adcInstructions, 2),
            "buttons " + Fixed(f.buttonsInstructions, 2),
            "ratio " + Fixed(f.adcInstructions / f.buttonsInstructions, 3));
    Row("start-up page faults, exec to mapped", Show(f.adc.faults, 0),
        "buttons " + Show(f.buttons.faults, 0),
        "ratio " + Fixed(Summarise(f.adc.faults).median / Summarise(f.buttons.faults).median, 3));
    const Stats startRatio = Summarise(f.startRatio);
    Row("  wall, against the bare window", "", "bare " + Show(f.bare.wallMs, 1),
        "ratio " + Show(startRatio, 3), "<= 1.10 x", startRatio.median <= StartupRatioTarget);
    Row("  wall, against a bare window with text", "", "bare+text " + Show(f.text.wallMs, 1),
        "ratio " + Show(f.textStartRatio, 3));
    Row("  CPU of the bare window, and with text", "", "bare " + Show(f.bare.cpuMs, 1),
        "bare+text " + Show(f.text.cpuMs, 1));
    const Stats rssRatio = Summarise(f.rssRatio);
    Row("peak resident memory (MiB)", Show(f.adc.rssMiB, 1), "bare " + Show(f.bare.rssMiB, 1),
        "ratio " + Show(rssRatio, 3), "<= 1.10 x", rssRatio.median <= MemoryRatioTarget);
    Row("  the same, against a bare window with text", "", "bare+text " + Show(f.text.rssMiB, 1),
        "ratio " + Show(f.textRssRatio, 3));
    Row("  two buttons and a label", "", "buttons " + Show(f.buttons.rssMiB, 1), "");
    if (o.startupOnly)
        return;
    Row("peak resident memory, polling (MiB)", Show(f.adcPollRssMiB, 1),
        "bare, idle " + Show(f.bareIdleRssMiB, 1), "ratio " + Show(f.pollRssRatio, 3));
    Row("CPU over " + std::to_string(o.pollSeconds) + " s (ms)", "polling " + Show(f.adcCpuMs, 1),
        "bare, idle " + Show(f.bareCpuMs, 1), "per tick " + Show(f.tickCpuUs, 1) + " us");
    Row("  an empty 200 ms timer in a bare window", "", "timer " + Show(f.timerCpuMs, 1),
        "per tick " + Show(f.timerTickCpuUs, 1) + " us");
    if (!f.trendRatio.empty()) {
        const Stats trendRatio = Summarise(f.trendRatio);
        Row("  the same, trend window open, 1600 x 800", "", "",
            "per tick " + Show(f.trendTickCpuUs, 1) + " us", "", -1);
        Row("  trend open against closed", "", "", "ratio " + Show(trendRatio, 3), "<= 2 x",
            trendRatio.median <= TrendRatioTarget);
    }
    if (!f.trendToolsTickCpuUs.empty() && !f.trendTickCpuUs.empty()) {
        const double ratio =
            Summarise(f.trendToolsTickCpuUs).median / Summarise(f.trendTickCpuUs).median;
        Row("  trend fitted, cursor shown, 1600 x 800", "", "",
            "per tick " + Show(f.trendToolsTickCpuUs, 1) + " us", "", -1);
        Row("  fitted with the cursor against as it opens", "", "",
            "ratio of medians " + std::to_string(ratio).substr(0, 5), "<= 1.2 x",
            ratio <= TrendToolsRatioTarget);
    }
    const Stats core = Summarise(f.corePercent);
    Row("polling cost (% of one core)", "", "", Show(core, 3), "<= 0.2 %",
        core.median <= PollingCoreTarget);
    const Stats meanDev = Summarise(f.meanDevMs);
    Row("tick period: mean - 200 ms (ms)", "", "", Show(meanDev, 4), "within 0.1",
        std::fabs(meanDev.median) <= MeanPeriodTarget);
    Row("tick period: median deviation (ms)", "", "", Show(f.medianDevMs, 4));
    const Stats p99 = Summarise(f.p99DevMs);
    Row("tick period: p99 abs. deviation (ms)", "", "", Show(p99, 3), "<= 2",
        p99.median <= P99DeviationTarget);
    Row("one tick in-process (" + f.microUnit.at("BM_Tick") + ")", "", "",
        Show(f.micro.at("BM_Tick"), 2));
    Row("one tick and its repaint (" + f.microUnit.at("BM_TickAndRepaint") + ")", "", "",
        Show(f.micro.at("BM_TickAndRepaint"), 2));
    Row("  the same, caches cold (" + f.microUnit.at("BM_TickAndRepaintCold") + ")", "", "",
        Show(f.micro.at("BM_TickAndRepaintCold"), 2));
    const Stats text = Summarise(f.micro.at("BM_ReadingText"));
    Row("ReadingText (" + f.microUnit.at("BM_ReadingText") + " per call)", "", "", Show(text, 1),
        "<= 200 ns", text.median <= ReadingTextTarget);
}

Options Parse(int argc, char **argv) {
    Options o;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto number = [&](int &target) {
            if (i + 1 >= argc || (target = std::atoi(argv[++i])) <= 0)
                Fail(arg + " needs a positive number");
        };
        if (arg == "--runs")
            number(o.runs);
        else if (arg == "--startup-runs")
            number(o.startupRuns);
        else if (arg == "--poll-seconds")
            number(o.pollSeconds);
        else if (arg == "--ticks")
            number(o.ticks);
        else if (arg == "--work" && i + 1 < argc)
            o.work = argv[++i];
        else if (arg == "--startup-only")
            o.startupOnly = true;
        else if (arg == "--trend")
            o.trend = true;
        else if (arg == "--trend-tools")
            o.trend = o.trendTools = true;
        else
            positional.push_back(arg);
    }
    if (positional.size() != 3)
        Fail("usage: adcbench ADCVIEW BARE_WINDOW TICK_BENCH [--runs N] [--startup-runs N] "
             "[--poll-seconds S] [--ticks T] [--work DIR] [--startup-only] [--trend] "
             "[--trend-tools]");
    o.adcview = positional[0];
    o.bare = positional[1];
    o.tickBench = positional[2];
    if (o.ticks * PeriodMs < (o.pollSeconds + 1) * 1000.0)
        Fail("--ticks must cover the polling window");
    return o;
}

} // namespace

int main(int argc, char **argv) {
    const Options options = Parse(argc, argv);
    Figures figures;
    XServer x;
    const std::string loadBefore = LoadAverage();

    if (!options.startupOnly) {
        std::fprintf(stderr, "adcbench: in-process costs\n");
        MeasureMicro(options, figures);
    }
    std::fprintf(stderr, "adcbench: start-up and memory, %d runs\n", options.startupRuns);
    MeasureStartup(x, options, figures);
    std::fprintf(stderr, "adcbench: instructions to the first map, under callgrind\n");
    MeasureInstructions(x, options, figures);
    if (options.startupOnly) {
        PrintTable(options, figures, loadBefore);
        return 0;
    }
    std::fprintf(stderr, "adcbench: polling, %d runs of %.0f s\n", options.runs,
                 (options.ticks + 1) * PeriodMs / 1000 + 2);
    for (int run = 0; run < options.runs; ++run)
        PollOnce(x, options, figures, run);

    PrintTable(options, figures, loadBefore);
    return 0;
}
