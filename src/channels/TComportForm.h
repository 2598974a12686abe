#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QComboBox;
class QPushButton;
class TPortRegistry;
class TSeriThread;

// The serial port settings dialog: shows and changes the line parameters and
// the framing of one serial port, applies them to the port's worker at once
// and keeps them in conf.ini under "Set" + port name.
class TComportForm : public QDialog {
    Q_OBJECT

public:
    explicit TComportForm(TPortRegistry &registry, QWidget *parent = nullptr);

    static const QStringList BaudItems;
    static const QStringList ByteSizeItems;
    static const QStringList ParityItems;   // index = parity code
    static const QStringList StopBitsItems; // index = stop-bit code

    // The channel dialog's port list, copied into ComboComPort each time the
    // dialog is shown; without it the system's port names are offered.
    std::function<QStringList()> ChannelPortItems;
    // Called by OK to make the channel dialog's port list show the same port.
    std::function<void(int index, const QString &portName)> SelectChannelPort;

    // Prepares the dialog for one port (the channel dialog's "Configure"): the
    // caption becomes portName + " Properties" and the port's parameters are loaded.
    void PrepareForPort(const QString &portName);

    QComboBox *ComboComPort = nullptr;
    QComboBox *Baud_ComboBox = nullptr;
    QComboBox *ByteSize_ComboBox = nullptr;
    QComboBox *Parity_ComboBox = nullptr;
    QComboBox *StopBits_ComboBox = nullptr;
    QButtonGroup *RadioGroup1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void ComboComPortChange(const QString &portName);
    void Button1Click();
    void Button2Click();

    void CopyPortItems();
    void LoadControls(const TSeriThread &thread);
    int RegisteredIndex(const QString &portName) const;

    TPortRegistry &registry;
    // The port whose parameters the controls show; a typed name differs until chosen.
    QString chosenPort;
};
