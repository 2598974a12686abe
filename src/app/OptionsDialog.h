#pragma once

#include <QDialog>

#include <array>

class PublishOptionsPage;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The options dialog. Besides its controls it keeps the exit question flag
// (AutoSaveSettings); the log import reads the two radio buttons.
class OptionsDialog : public QDialog {
    Q_OBJECT

public:
    explicit OptionsDialog(QWidget *parent = nullptr);

    // The main window's first show: the options that act without the dialog.
    void loadMainWindowSettings();

    void loadStoredOptions();
    void onOkButtonClicked();
    void onCancelButtonClicked();

    bool autoSaveSettings() const { return m_autoSaveSettings; }

    QCheckBox *startAtLogonBox() const { return m_startAtLogonBox; }
    QCheckBox *showSplashBox() const { return m_showSplashBox; }
    QCheckBox *showTrayIconBox() const { return m_showTrayIconBox; }
    QCheckBox *askSaveOnExitBox() const { return m_askSaveOnExitBox; }
    QCheckBox *noChartOnStartupBox() const { return m_noChartOnStartupBox; }
    QRadioButton *openFileButton() const { return m_openFileButton; }
    QRadioButton *openFoldersButton() const { return m_openFoldersButton; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QTabWidget *pageTabs() const { return m_pageTabs; }
    PublishOptionsPage *publishPage() const { return m_publishPage; }

signals:
    // "OK" was pressed; the tray icon follows 'Show Icon on System Tray'.
    void trayIconChosen(bool show);

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    // Control states in the order their values are stored.
    using ControlStates = std::array<bool, 7>;
    ControlStates states() const;
    void setStates(const ControlStates &states);

    bool m_autoSaveSettings = false;
    ControlStates shownStates{};

    QTabWidget *m_pageTabs = nullptr;
    QCheckBox *m_startAtLogonBox = nullptr;
    QCheckBox *m_showSplashBox = nullptr;
    QCheckBox *m_showTrayIconBox = nullptr;
    QCheckBox *m_askSaveOnExitBox = nullptr;
    QCheckBox *m_noChartOnStartupBox = nullptr;
    QRadioButton *m_openFileButton = nullptr;
    QRadioButton *m_openFoldersButton = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    PublishOptionsPage *m_publishPage = nullptr;
};
