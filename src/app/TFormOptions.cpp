#include "TFormOptions.h"

#include "Autostart.h"
#include "StartupOptions.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QCheckBox *makeCheck(const QString &name, const QString &caption, QWidget *page)
{
    auto *box = new QCheckBox(caption, page);
    box->setObjectName(name);
    page->layout()->addWidget(box);
    return box;
}

// Sets a control from a stored flag; an absent flag leaves it as it is.
template <typename Button> void loadFlag(const TOptionsKey &key, const QString &name, Button *button)
{
    if (const auto flag = key.Flag(name))
        button->setChecked(*flag);
}

} // namespace

TFormOptions::TFormOptions(QWidget *parent) : QDialog(parent)
{
    setObjectName("FormOptions");
    setWindowTitle(QStringLiteral("Edit Chart"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(252, 210);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    pageControl1 = new QTabWidget(this);
    pageControl1->setObjectName("PageControl1");
    layout->addWidget(pageControl1);

    auto *startup = new QWidget(pageControl1);
    startup->setObjectName("TabSheetStartup");
    new QVBoxLayout(startup);
    checkStartLogon = makeCheck("CheckStartLogon", QStringLiteral("Start at logon"), startup);
    checkShowSplash = makeCheck("CheckShowSplash", QStringLiteral("Show the splash screen"), startup);
    checkHideIconTray = makeCheck("CheckHideIconTray", QStringLiteral("Show Icon on System Tray"), startup);
    ckExitWarning = makeCheck("ckExitWarning", QStringLiteral("Ask to save settings on exit"), startup);
    checkBox1 = makeCheck("CheckBox1", QStringLiteral("Do not load chart on startup"), startup);
    static_cast<QVBoxLayout *>(startup->layout())->addStretch(1);
    pageControl1->addTab(startup, QStringLiteral("Startup"));

    auto *logFiles = new QWidget(pageControl1);
    logFiles->setObjectName("TabSheetLogFiles");
    auto *logLayout = new QVBoxLayout(logFiles);
    radioButton1 = new QRadioButton(QStringLiteral("Open file"), logFiles);
    radioButton1->setObjectName("RadioButton1");
    radioButton1->setChecked(true);
    radioButton2 = new QRadioButton(QStringLiteral("Open folders"), logFiles);
    radioButton2->setObjectName("RadioButton2");
    logLayout->addWidget(radioButton1);
    logLayout->addWidget(radioButton2);
    logLayout->addStretch(1);
    pageControl1->addTab(logFiles, QStringLiteral("Log Files"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    button1 = new QPushButton(QStringLiteral("OK"), this);
    button1->setObjectName("Button1");
    button1->setDefault(true);
    button2 = new QPushButton(QStringLiteral("Cancel"), this);
    button2->setObjectName("Button2");
    buttons->addWidget(button1);
    buttons->addWidget(button2);
    layout->addLayout(buttons);
    connect(button1, &QPushButton::clicked, this, &TFormOptions::Button1Click);
    connect(button2, &QPushButton::clicked, this, &TFormOptions::Button2Click);

    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    shownStates = States();
}

void TFormOptions::LoadMainFormSettings()
{
    const TOptionsKey key;
    if (const auto flag = key.Flag(OptionValue::AutoSaveSettings))
        autoSaveSettings = *flag;
    loadFlag(key, OptionValue::OpenFile, radioButton1);
    loadFlag(key, OptionValue::OpenFolder, radioButton2);
}

void TFormOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormOptions::FormShow()
{
    if (const auto enabled = Autostart::IsEnabled())
        checkStartLogon->setChecked(*enabled);
    {
        const TOptionsKey key;
        loadFlag(key, OptionValue::ShowSplash, checkShowSplash);
        loadFlag(key, OptionValue::HideIconTray, checkHideIconTray);
        loadFlag(key, OptionValue::AutoSaveSettings, ckExitWarning);
        loadFlag(key, OptionValue::OpenFile, radioButton1);
        loadFlag(key, OptionValue::OpenFolder, radioButton2);
        loadFlag(key, OptionValue::GraphStartup, checkBox1);
    }
    autoSaveSettings = ckExitWarning->isChecked();
    shownStates = States();
}

void TFormOptions::Button1Click()
{
    if (checkStartLogon->isChecked())
        Autostart::Enable(QCoreApplication::applicationFilePath());
    else
        Autostart::Disable();

    TOptionsKey key;
    key.SetFlag(OptionValue::ShowSplash, checkShowSplash->isChecked());
    key.SetFlag(OptionValue::HideIconTray, checkHideIconTray->isChecked());
    key.SetFlag(OptionValue::AutoSaveSettings, ckExitWarning->isChecked());
    key.SetFlag(OptionValue::OpenFile, radioButton1->isChecked());
    key.SetFlag(OptionValue::OpenFolder, radioButton2->isChecked());
    key.SetFlag(OptionValue::GraphStartup, checkBox1->isChecked());
    key.Close();

    autoSaveSettings = ckExitWarning->isChecked();
    emit TrayIconChosen(checkHideIconTray->isChecked());
    shownStates = States();
    accept();
}

void TFormOptions::Button2Click()
{
    reject();
}

void TFormOptions::reject()
{
    // Abandoned changes must not show again when nothing is stored to reload them from.
    SetStates(shownStates);
    QDialog::reject();
}

TFormOptions::ControlStates TFormOptions::States() const
{
    return {checkStartLogon->isChecked(), checkShowSplash->isChecked(), checkHideIconTray->isChecked(),
            ckExitWarning->isChecked(),   checkBox1->isChecked(),       radioButton1->isChecked(),
            radioButton2->isChecked()};
}

void TFormOptions::SetStates(const ControlStates &states)
{
    checkStartLogon->setChecked(states[0]);
    checkShowSplash->setChecked(states[1]);
    checkHideIconTray->setChecked(states[2]);
    ckExitWarning->setChecked(states[3]);
    checkBox1->setChecked(states[4]);
    // The selected radio button is set last, so the exclusive pair ends as stored.
    (states[6] ? radioButton2 : radioButton1)->setChecked(true);
}
