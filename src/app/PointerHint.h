#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// Follows the pointer over every window of the program and tells the hint of the
// control under it: its status tip, else its tooltip, else the hint of the nearest
// control around it. It speaks only when the hint changes, also to the empty text.
class PointerHint : public QObject {
    Q_OBJECT

public:
    explicit PointerHint(QObject *parent = nullptr);

    QString hint() const { return shownHint; }
    // The hint that the control shows, or the one of the nearest control around it
    // in its window; empty when none has one.
    static QString hintOf(const QWidget *control);

signals:
    void hintChanged(const QString &hint);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(const QString &hint);

    QString shownHint;
    QPointer<const QWidget> hovered; // the innermost control the pointer is over
};
