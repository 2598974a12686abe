#pragma once

#include <QFrame>

#include <cstdint>

// A small filled square that shows one chart colour. The colour is kept as the
// 0x00BBGGRR value that channel files and slots store.
class ColourSquare : public QFrame {
    Q_OBJECT

public:
    explicit ColourSquare(QWidget *parent = nullptr);

    uint32_t colour() const { return m_colour; }
    void setColour(uint32_t value);

    static QColor toQColor(uint32_t value);
    static uint32_t fromQColor(const QColor &value);

private:
    uint32_t m_colour = 0;
};
