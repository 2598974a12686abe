#pragma once

#include <QFrame>

#include <cstdint>

// A small filled square that shows one chart colour. The colour is kept as the
// 0x00BBGGRR value that channel files and slots store.
class ColourSquare : public QFrame {
    Q_OBJECT

public:
    explicit ColourSquare(QWidget *parent = nullptr);

    uint32_t Colour() const { return colour; }
    void SetColour(uint32_t value);

    static QColor ToQColor(uint32_t value);
    static uint32_t FromQColor(const QColor &value);

private:
    uint32_t colour = 0;
};
