#pragma once

#include "acquisition/polling/ChannelPosition.h"
#include "channels/WriteValue.h"

#include <QColor>
#include <QDialog>
#include <QPointer>

#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class PortRegistry;

// "Write Single Register": writes one value to a slave through a port the
// program knows (one holding register, the registers of a 32-bit or float
// type, or a coil; see WriteValue.h) and shows the outcome as a green or red
// circle: red also for a value it refuses. Opened from a channel it takes the
// channel's slave, offset, type and scaling, and the operator types the
// engineering value; the raw value written is shown. Created once, hidden when
// closed; it first opens over its anchor window (the main window).
class RegisterWriteDialog : public QDialog {
    Q_OBJECT

public:
    static inline const QColor Untried = QColor(255, 255, 255);
    static inline const QColor Succeeded = QColor(0, 255, 0);
    static inline const QColor Failed = QColor(255, 0, 0);

    explicit RegisterWriteDialog(PortRegistry &registry, QWidget *parent = nullptr);

    // Shows the dialog preset for the channel at the position (empty when there is none).
    void showForChannel(ChannelPosition position);
    // The window the dialog first opens over.
    void setAnchorWindow(QWidget *anchor) { anchorWindow = anchor; }

    void prepareToShow();
    void writeValue();
    void onAddressEdited();

    QComboBox *portCombo() const { return m_portCombo; }
    QLineEdit *slaveIdEdit() const { return m_slaveIdEdit; }
    QLineEdit *addressEdit() const { return m_addressEdit; }
    QLineEdit *valueEdit() const { return m_valueEdit; }
    QComboBox *typeCombo() const { return m_typeCombo; }
    QLabel *scalingLabel() const { return m_scalingLabel; }
    QLabel *rawValueLabel() const { return m_rawValueLabel; }
    WriteTarget writeTarget() const;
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
    void buildTypeList();
    void setScaling(const ValueScaling &scaling);
    void selectTarget(bool coil, ValueType type);
    void updateRawValue();
    void placeOverAnchor();
    // Refused input: the warning, and a red lamp (nothing was written).
    void refuse(const QString &caption, const QString &text);
    std::optional<int> checkedNumber(const QString &text, int min, int max, const QString &warning);
    void setLampColour(const QColor &colour);
    void setInputsEnabled(bool enabled);

    PortRegistry &registry;
    bool writing = false;
    bool placed = false;
    QPointer<QWidget> anchorWindow;
    ValueScaling m_scaling;
    ValueType m_registerType = ValueType::S16; // a channel's 16-bit type: the range of its scaled values
    bool m_byteSwap = false; // a channel's byte order: its registers are written so too
    QColor m_lampColour = Untried;

    QComboBox *m_portCombo = nullptr;
    QLineEdit *m_slaveIdEdit = nullptr;
    QLineEdit *m_addressEdit = nullptr;
    QLineEdit *m_valueEdit = nullptr;
    QComboBox *m_typeCombo = nullptr;
    QLabel *m_scalingLabel = nullptr;
    QLabel *m_rawValueLabel = nullptr;
    QLabel *m_registerNumberLabel = nullptr;
    QButtonGroup *m_protocolGroup = nullptr;
    QPushButton *m_writeValueButton = nullptr;
    QLabel *m_resultLamp = nullptr;
};
