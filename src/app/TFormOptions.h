#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The options dialog. Besides its controls it keeps the exit question flag
// (AutoSaveSettings); the log import reads the two radio buttons.
class TFormOptions : public QDialog {
    Q_OBJECT

public:
    explicit TFormOptions(QWidget *parent = nullptr);

    // The main window's first show: the options that act without the dialog.
    void LoadMainFormSettings();

    void FormShow();
    void Button1Click();
    void Button2Click();

    bool AutoSaveSettings() const { return autoSaveSettings; }

    QCheckBox *CheckStartLogon() const { return checkStartLogon; }
    QCheckBox *CheckShowSplash() const { return checkShowSplash; }
    QCheckBox *CheckHideIconTray() const { return checkHideIconTray; }
    QCheckBox *CkExitWarning() const { return ckExitWarning; }
    QCheckBox *CheckBox1() const { return checkBox1; }
    QRadioButton *RadioButton1() const { return radioButton1; }
    QRadioButton *RadioButton2() const { return radioButton2; }
    QPushButton *Button1() const { return button1; }
    QPushButton *Button2() const { return button2; }
    QTabWidget *PageControl1() const { return pageControl1; }

signals:
    // "OK" was pressed; the tray icon follows 'Show Icon on System Tray'.
    void TrayIconChosen(bool show);

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    // Control states in the order their values are stored.
    using ControlStates = std::array<bool, 7>;
    ControlStates States() const;
    void SetStates(const ControlStates &states);

    bool autoSaveSettings = false;
    ControlStates shownStates{};

    QTabWidget *pageControl1 = nullptr;
    QCheckBox *checkStartLogon = nullptr;
    QCheckBox *checkShowSplash = nullptr;
    QCheckBox *checkHideIconTray = nullptr;
    QCheckBox *ckExitWarning = nullptr;
    QCheckBox *checkBox1 = nullptr;
    QRadioButton *radioButton1 = nullptr;
    QRadioButton *radioButton2 = nullptr;
    QPushButton *button1 = nullptr;
    QPushButton *button2 = nullptr;
};
