#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class CombineFields;
class QButtonGroup;
class QComboBox;
class QPushButton;
class PortRegistry;
class PortWorker;

// The serial port settings dialog: shows and changes the line parameters, the
// framing and the combined reads of one serial port, applies them to the port's
// worker at once and keeps them in conf.ini under "Set" + port name (the combined
// reads under "Combine" and "CombineLimit" + port name).
class SerialPortDialog : public QDialog {
    Q_OBJECT

public:
    explicit SerialPortDialog(PortRegistry &registry, QWidget *parent = nullptr);
    ~SerialPortDialog() override;

    static const QStringList BaudItems;
    static const QStringList ByteSizeItems;
    static const QStringList ParityItems;   // index = parity code
    static const QStringList StopBitsItems; // index = stop-bit code

    // The channel dialog's port list, copied into portCombo each time the
    // dialog is shown; without it the system's port names are offered.
    std::function<QStringList()> channelPortItems;
    // Called by OK to make the channel dialog's port list show the same port.
    std::function<void(int index, const QString &portName)> selectChannelPort;

    // Prepares the dialog for one port (the channel dialog's "Configure"): the
    // caption becomes portName + " Properties" and the port's parameters are loaded.
    void prepareForPort(const QString &portName);

    QComboBox *portCombo = nullptr;
    QComboBox *baudRateCombo = nullptr;
    QComboBox *byteSizeCombo = nullptr;
    QComboBox *parityCombo = nullptr;
    QComboBox *stopBitsCombo = nullptr;
    QButtonGroup *protocolGroup = nullptr;
    CombineFields *combineFields = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void prepareToShow();
    void onPortComboChanged(const QString &portName);
    void onOkButtonClicked();
    void onCancelButtonClicked();

    void copyPortItems();
    void loadControls(const PortWorker &thread);
    int registeredIndex(const QString &portName) const;

    PortRegistry &registry;
    // The port whose parameters the controls show; a typed name differs until chosen.
    QString chosenPort;
};
