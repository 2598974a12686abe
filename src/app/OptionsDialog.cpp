#include "app/OptionsDialog.h"

#include "app/Autostart.h"
#include "app/PublishOptionsPage.h"
#include "config/MessageSeam.h"
#include "config/StartupOptions.h"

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
template <typename Button> void loadFlag(const OptionsKey &key, const QString &name, Button *button)
{
    if (const auto flag = key.flag(name))
        button->setChecked(*flag);
}

} // namespace

OptionsDialog::OptionsDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName("optionsDialog");
    setWindowTitle(QStringLiteral("Edit Chart"));
    // The dialog takes the size its pages need at the font in use, and can be made larger.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    m_pageTabs = new QTabWidget(this);
    m_pageTabs->setObjectName("pageTabs");
    layout->addWidget(m_pageTabs);

    auto *startup = new QWidget(m_pageTabs);
    startup->setObjectName("startupTab");
    new QVBoxLayout(startup);
    m_startAtLogonBox = makeCheck("startAtLogonBox", QStringLiteral("Start at logon"), startup);
    m_showSplashBox = makeCheck("showSplashBox", QStringLiteral("Show the splash screen"), startup);
    m_showTrayIconBox = makeCheck("showTrayIconBox", QStringLiteral("Show Icon on System Tray"), startup);
    m_askSaveOnExitBox = makeCheck("askSaveOnExitBox", QStringLiteral("Ask to save settings on exit"), startup);
    m_noChartOnStartupBox = makeCheck("noChartOnStartupBox", QStringLiteral("Do not load chart on startup"), startup);
    static_cast<QVBoxLayout *>(startup->layout())->addStretch(1);
    m_pageTabs->addTab(startup, QStringLiteral("Startup"));

    auto *logFiles = new QWidget(m_pageTabs);
    logFiles->setObjectName("logFilesTab");
    auto *logLayout = new QVBoxLayout(logFiles);
    m_openFileButton = new QRadioButton(QStringLiteral("Open file"), logFiles);
    m_openFileButton->setObjectName("openFileButton");
    m_openFileButton->setChecked(true);
    m_openFoldersButton = new QRadioButton(QStringLiteral("Open folders"), logFiles);
    m_openFoldersButton->setObjectName("openFoldersButton");
    logLayout->addWidget(m_openFileButton);
    logLayout->addWidget(m_openFoldersButton);
    logLayout->addStretch(1);
    m_pageTabs->addTab(logFiles, QStringLiteral("Log Files"));

    m_publishPage = new PublishOptionsPage(m_pageTabs);
    m_pageTabs->addTab(m_publishPage, QStringLiteral("Publish"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName("okButton");
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setObjectName("cancelButton");
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons);
    connect(m_okButton, &QPushButton::clicked, this, &OptionsDialog::onOkButtonClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &OptionsDialog::onCancelButtonClicked);

    // Wide enough that a broker's name or a certificate's path shows in its field.
    resize(sizeHint().expandedTo(QSize(fontMetrics().averageCharWidth() * 48, 0)));
    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    shownStates = states();
}

void OptionsDialog::loadMainWindowSettings()
{
    const OptionsKey key;
    if (const auto flag = key.flag(OptionValue::AutoSaveSettings))
        m_autoSaveSettings = *flag;
    loadFlag(key, OptionValue::OpenFile, m_openFileButton);
    loadFlag(key, OptionValue::OpenFolder, m_openFoldersButton);
}

void OptionsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        loadStoredOptions();
}

void OptionsDialog::loadStoredOptions()
{
    if (const auto enabled = Autostart::isEnabled())
        m_startAtLogonBox->setChecked(*enabled);
    {
        const OptionsKey key;
        loadFlag(key, OptionValue::ShowSplash, m_showSplashBox);
        loadFlag(key, OptionValue::HideIconTray, m_showTrayIconBox);
        loadFlag(key, OptionValue::AutoSaveSettings, m_askSaveOnExitBox);
        loadFlag(key, OptionValue::OpenFile, m_openFileButton);
        loadFlag(key, OptionValue::OpenFolder, m_openFoldersButton);
        loadFlag(key, OptionValue::GraphStartup, m_noChartOnStartupBox);
    }
    m_autoSaveSettings = m_askSaveOnExitBox->isChecked();
    shownStates = states();
    m_publishPage->loadStored();
}

void OptionsDialog::onOkButtonClicked()
{
    if (const QString problem = m_publishPage->problem(); !problem.isEmpty()) {
        m_pageTabs->setCurrentWidget(m_publishPage);
        MessageSeam::current().show(QStringLiteral("Warning"), problem);
        return;
    }
    if (const QString caution = m_publishPage->caution();
        !caution.isEmpty() && !MessageSeam::current().ask(QStringLiteral("Warning"), caution)) {
        m_pageTabs->setCurrentWidget(m_publishPage);
        return;
    }
    if (!m_publishPage->storeShown())
        MessageSeam::current().show(QStringLiteral("Error"), QStringLiteral("The publishing settings cannot be stored."));
    if (m_startAtLogonBox->isChecked())
        Autostart::enable(QCoreApplication::applicationFilePath());
    else
        Autostart::disable();

    OptionsKey key;
    key.setFlag(OptionValue::ShowSplash, m_showSplashBox->isChecked());
    key.setFlag(OptionValue::HideIconTray, m_showTrayIconBox->isChecked());
    key.setFlag(OptionValue::AutoSaveSettings, m_askSaveOnExitBox->isChecked());
    key.setFlag(OptionValue::OpenFile, m_openFileButton->isChecked());
    key.setFlag(OptionValue::OpenFolder, m_openFoldersButton->isChecked());
    key.setFlag(OptionValue::GraphStartup, m_noChartOnStartupBox->isChecked());
    key.close();

    m_autoSaveSettings = m_askSaveOnExitBox->isChecked();
    emit trayIconChosen(m_showTrayIconBox->isChecked());
    shownStates = states();
    accept();
}

void OptionsDialog::onCancelButtonClicked()
{
    reject();
}

void OptionsDialog::reject()
{
    // Abandoned changes must not show again when nothing is stored to reload them from.
    setStates(shownStates);
    m_publishPage->revert();
    QDialog::reject();
}

OptionsDialog::ControlStates OptionsDialog::states() const
{
    return {m_startAtLogonBox->isChecked(), m_showSplashBox->isChecked(), m_showTrayIconBox->isChecked(),
            m_askSaveOnExitBox->isChecked(),   m_noChartOnStartupBox->isChecked(),       m_openFileButton->isChecked(),
            m_openFoldersButton->isChecked()};
}

void OptionsDialog::setStates(const ControlStates &states)
{
    m_startAtLogonBox->setChecked(states[0]);
    m_showSplashBox->setChecked(states[1]);
    m_showTrayIconBox->setChecked(states[2]);
    m_askSaveOnExitBox->setChecked(states[3]);
    m_noChartOnStartupBox->setChecked(states[4]);
    // The selected radio button is set last, so the exclusive pair ends as stored.
    (states[6] ? m_openFoldersButton : m_openFileButton)->setChecked(true);
}
