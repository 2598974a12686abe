#pragma once

#include <QScrollArea>

// Holds a row of tool buttons so that it never makes its window wider than the
// screen: where the window is narrower than the buttons, they scroll sideways,
// with a scroll bar below them that shows only then.
class ToolBarStrip : public QScrollArea {
    Q_OBJECT
public:
    // The bar keeps its own (fixed) height; the strip takes the bar as its widget.
    explicit ToolBarStrip(QWidget *bar, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();
};
