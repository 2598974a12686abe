#pragma once

#include <QColor>
#include <QDialog>

#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TPortRegistry;

// "Write Single Register": writes one value into one holding register of a
// slave through a port the program knows, and shows the outcome as a green or
// red circle. Created once, hidden when closed.
class TFormWrite2Register : public QDialog {
    Q_OBJECT

public:
    static inline const QColor Untried = QColor(255, 255, 255);
    static inline const QColor Succeeded = QColor(0, 255, 0);
    static inline const QColor Failed = QColor(255, 0, 0);

    explicit TFormWrite2Register(TPortRegistry &registry, QWidget *parent = nullptr);

    // Shows the dialog preset for the channel in slot slotIndex of port portIndex.
    void ShowForChannel(int portIndex, int slotIndex);

    void FormShow();
    void ButtonWriteValueClick();
    void EditAddressChange();

    QComboBox *ComboComport() const { return comboComport; }
    QLineEdit *EditSlaveId() const { return editSlaveId; }
    QLineEdit *EditAddress() const { return editAddress; }
    QLineEdit *EditValue() const { return editValue; }
    QLabel *Label5() const { return label5; }
    QButtonGroup *RadioProtocol() const { return radioProtocol; }
    QPushButton *ButtonWriteValue() const { return buttonWriteValue; }
    QLabel *Shape1() const { return shape1; }
    QColor ShapeColor() const { return shapeColor; }
    bool IsWriting() const { return writing; }

protected:
    void showEvent(QShowEvent *event) override;
    // EditValueKeyDown, shared by the three edit fields.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetShapeColor(const QColor &colour);
    void SetInputsEnabled(bool enabled);

    TPortRegistry &registry;
    bool writing = false;
    QColor shapeColor = Untried;

    QComboBox *comboComport = nullptr;
    QLineEdit *editSlaveId = nullptr;
    QLineEdit *editAddress = nullptr;
    QLineEdit *editValue = nullptr;
    QLabel *label5 = nullptr;
    QButtonGroup *radioProtocol = nullptr;
    QPushButton *buttonWriteValue = nullptr;
    QLabel *shape1 = nullptr;
};
