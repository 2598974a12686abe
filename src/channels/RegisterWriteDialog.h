#pragma once

#include "acquisition/polling/ChannelPosition.h"

#include <QColor>
#include <QDialog>

#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class PortRegistry;

// "Write Single Register": writes one value into one holding register of a
// slave through a port the program knows, and shows the outcome as a green or
// red circle. Created once, hidden when closed.
class RegisterWriteDialog : public QDialog {
    Q_OBJECT

public:
    static inline const QColor Untried = QColor(255, 255, 255);
    static inline const QColor Succeeded = QColor(0, 255, 0);
    static inline const QColor Failed = QColor(255, 0, 0);

    explicit RegisterWriteDialog(PortRegistry &registry, QWidget *parent = nullptr);

    // Shows the dialog preset for the channel at the position (empty when there is none).
    void showForChannel(ChannelPosition position);

    void prepareToShow();
    void writeValue();
    void onAddressEdited();

    QComboBox *portCombo() const { return m_portCombo; }
    QLineEdit *slaveIdEdit() const { return m_slaveIdEdit; }
    QLineEdit *addressEdit() const { return m_addressEdit; }
    QLineEdit *valueEdit() const { return m_valueEdit; }
    QLabel *registerNumberLabel() const { return m_registerNumberLabel; }
    QButtonGroup *protocolGroup() const { return m_protocolGroup; }
    QPushButton *writeValueButton() const { return m_writeValueButton; }
    QLabel *resultLamp() const { return m_resultLamp; }
    QColor lampColour() const { return m_lampColour; }

protected:
    void showEvent(QShowEvent *event) override;
    // EditValueKeyDown, shared by the three edit fields.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setLampColour(const QColor &colour);
    void setInputsEnabled(bool enabled);

    PortRegistry &registry;
    bool writing = false;
    QColor m_lampColour = Untried;

    QComboBox *m_portCombo = nullptr;
    QLineEdit *m_slaveIdEdit = nullptr;
    QLineEdit *m_addressEdit = nullptr;
    QLineEdit *m_valueEdit = nullptr;
    QLabel *m_registerNumberLabel = nullptr;
    QButtonGroup *m_protocolGroup = nullptr;
    QPushButton *m_writeValueButton = nullptr;
    QLabel *m_resultLamp = nullptr;
};
