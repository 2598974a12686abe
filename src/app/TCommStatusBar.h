#pragma once

#include <QStatusBar>

#include <array>

// The three-panel status bar: panel 0 the selected node or a hint, panel 1
// communication messages in red, panel 2 kept empty.
class TCommStatusBar : public QStatusBar {
    Q_OBJECT

public:
    static constexpr int PanelCount = 3;
    static constexpr std::array<int, PanelCount> PanelWidths{600, 250, 50};

    explicit TCommStatusBar(QWidget *parent = nullptr);

    void SetPanelText(int panel, const QString &text);
    QString PanelText(int panel) const;
    // The text colour a panel is drawn with.
    QColor PanelTextColor(int panel) const;
    QRect PanelRect(int panel) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<QString, PanelCount> texts;
};
