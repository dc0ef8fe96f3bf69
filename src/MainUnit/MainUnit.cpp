#include "MainUnit.h"

#include "AppIcon.xpm.h"
#include "ChannelRows.h"
#include "DetectUnit/DetectUnit.h"
#include "InputFirstTicks.h"
#include "ReadingText.h"
#include "TScrollBox.h"
#include "core/Acquisition.h"
#include "core/Reading.h"
#include "forms/FormLook.h"
#include "forms/Termination.h"
#include "forms/UnhandledError.h"
#include "forms/WindowRole.h"
#include "platform/Platform.h"
#include "ui_MainUnit.h"

#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <array>
#include <memory>

TDeviceIndex DeviceIndex = AutoDeviceIndex;
std::vector<QLabel *> VoltLabels;
std::vector<QProgressBar *> CountBars;

namespace {
constexpr int PollInterval = 200; // ms
constexpr int SpacerHeight = 36;
} // namespace

TMainForm::TMainForm(QWidget *parent) : QWidget(parent) {
    PresentPlainWindowsAsWindows();
    Ui::MainForm layout;
    layout.setupUi(this);
    ScrollBox1 = layout.ScrollBox1;
    ControlPanel = layout.ControlPanel;
    VoltPanel = layout.VoltPanel;
    CountPanel = layout.CountPanel;
    SpacerBevel = layout.SpacerBevel;
    GoButton = layout.GoButton;
    StopButton = layout.StopButton;

    SpacerBevel->lower(); // beneath the panels, never seen

    ADPollTime = new QTimer(this);
    ADPollTime->setObjectName(QStringLiteral("ADPollTime"));
    ADPollTime->setInterval(PollInterval);
    ADPollTime->setTimerType(Qt::PreciseTimer); // coarse timers run up to 5 % early
    PollTicks = new InputFirstTicks(UserInputWaiting, this);

    setWindowIcon(QPixmap(AdcviewIconXpm));
    ApplyDesignedLook(this);
    // The readings are laid out without the shaping engine (ChannelRows); the buttons' words
    // look the same either way. One style strategy for the whole window means one font engine
    // to set up before the window is first shown instead of two.
    QFont unshaped = font();
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    setFont(unshaped);
    ScrollBox1->setExtentControl(SpacerBevel);
    resize(684, 117);
    CentreOnScreen(this);
    GoButton->setFocus();

    connect(GoButton, &QPushButton::clicked, this, [this] { GoButtonClick(GoButton); });
    connect(StopButton, &QPushButton::clicked, this, [this] { StopButtonClick(StopButton); });
    // A tick that fails unexpectedly stops polling first, as a failed scan does.
    connect(ADPollTime, &QTimer::timeout, PollTicks, &InputFirstTicks::offer);
    connect(PollTicks, &InputFirstTicks::tick, this, [this] {
        RunGuarded(
            this, [this] { ADPollTimeTimer(ADPollTime); },
            [this] {
                if (StopButton->isEnabled())
                    StopButton->click();
            });
    });
    // The window is still created and shown with whatever was built before a failure.
    RunGuarded(this, [this] { FormCreate(this); });
}

void TMainForm::FormCreate(QObject *) {
    DeviceIndex = AutoDeviceIndex;
    if (!AutomaticDeviceAccepted()) {
        const std::unique_ptr<TDetectForm> DetectForm = std::make_unique<TDetectForm>(this);
        if (DetectForm->exec() != QDialog::Accepted) {
            RequestTerminate();
            return;
        }
        DeviceIndex = static_cast<TDeviceIndex>(DetectForm->SelectedDevice);
    }

    SetBoardRange(DeviceIndex);

    VoltLabels.assign(ChannelCount, nullptr);
    CountBars.assign(ChannelCount, nullptr);
    SpacerBevel->resize(SpacerBevel->width(), SpacerHeight);
    for (int channel = 0; channel < ChannelCount; ++channel) {
        VoltLabels[channel] = MakeChannelLabel(VoltPanel, channel);
        CountBars[channel] = MakeChannelBar(CountPanel, channel);
    }
}

void TMainForm::GoButtonClick(QObject *) {
    GoButton->setEnabled(false);
    StopButton->setEnabled(true);
    ADPollTime->start();
}

void TMainForm::StopButtonClick(QObject *) {
    ADPollTime->stop();
    PollTicks->dropHeld();
    GoButton->setEnabled(true);
    StopButton->setEnabled(false);
    if (HasReadingListeners())
        NotifyPollingStopped();
}

void TMainForm::ADPollTimeTimer(QObject *) {
    // Two channels are shown, but the library may fill as many counts as its widest device has.
    std::array<std::uint16_t, ScanMaxCounts> Counts{};
    const std::uint32_t result = ADC_GetScan(DeviceIndex, Counts.data());
    if (result != 0) {
        if (HasReadingListeners()) {
            TReading reading = ReadingFromScan(result, Counts);
            NotifyReading(reading);
        }
        StopButton->click();
        QMessageBox::warning(this, QStringLiteral("ADC_GetScan Error"),
                             QStringLiteral("Error ") + QString::number(result) +
                                 QStringLiteral(" from ADC_GetScan."));
        return;
    }
    // Rows exist unless the creation handler failed before building them.
    const std::size_t rows =
        std::min({std::size_t(ChannelCount), CountBars.size(), VoltLabels.size()});
    for (std::size_t channel = 0; channel < rows; ++channel) {
        QProgressBar *bar = CountBars[channel];
        QLabel *label = VoltLabels[channel];
        if (!bar || !label)
            continue;
        SetBarPosition(bar, Counts[channel]);
        label->setText(ReadingText(static_cast<int>(channel), Counts[channel]));
        DescribeReading(bar, label->text());
    }
    if (HasReadingListeners()) {
        TReading reading = ReadingFromScan(result, Counts);
        NotifyReading(reading);
    }
}

// Qt clicks no push button on Enter outside a dialog (and a default button would also click
// with Ctrl held): Enter with no modifier clicks the focused button, else Go; Escape clicks Stop;
// a disabled button is never clicked.
void TMainForm::keyPressEvent(QKeyEvent *event) {
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    QPushButton *target = nullptr;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (modifiers == Qt::NoModifier) {
            auto *focused = qobject_cast<QPushButton *>(focusWidget());
            target = focused && (focused == GoButton || focused == StopButton) ? focused : GoButton;
        }
    } else if (event->key() == Qt::Key_Escape) {
        if (modifiers == Qt::NoModifier)
            target = StopButton;
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    if (target && target->isEnabled())
        target->click();
    event->accept();
}
