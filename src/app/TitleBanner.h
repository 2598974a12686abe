#pragma once

#include <QWidget>

// The program's name as a title: gradient letters with an outline on a
// rounded plate.
class TitleBanner : public QWidget {
    Q_OBJECT

public:
    explicit TitleBanner(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;

    QString text;
};
