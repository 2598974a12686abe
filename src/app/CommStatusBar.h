#pragma once

#include <QStatusBar>

#include <array>
#include <functional>

// The three-panel status bar: panel 0 the selected node or a hint, panel 1
// communication messages in red, panel 2 kept empty.
class CommStatusBar : public QStatusBar {
    Q_OBJECT

public:
    static constexpr int PanelCount = 3;
    static constexpr std::array<int, PanelCount> PanelWidths{600, 250, 50};

    explicit CommStatusBar(QWidget *parent = nullptr);

    void setPanelText(int panel, const QString &text);
    QString panelText(int panel) const;
    // The text colour a panel is drawn with.
    QColor panelTextColor(int panel) const;
    QRect panelRect(int panel) const;
    // The tooltip of a panel, made when the pointer rests on it; none for an empty function.
    void setPanelToolTip(int panel, std::function<QString()> text);
    QString panelToolTip(int panel) const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<QString, PanelCount> texts;
    std::array<std::function<QString()>, PanelCount> toolTips;
};
