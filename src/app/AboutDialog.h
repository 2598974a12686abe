#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

// The about box: logo, name, purpose, version and the maker's notice on a
// white panel. Moving the pointer over it, its "OK" button and Escape close it.
class AboutDialog : public QWidget {
    Q_OBJECT

public:
    // The version of the build, as the project's CMake file names it.
    static inline const QString VersionText = QStringLiteral("Version " KESTROVA_VERSION);
    static inline const QString NoticeText = QStringLiteral("Copyright \u00A9 Orvi. All rights reserved.");

    explicit AboutDialog(QWidget *parent = nullptr);

    // Shows the box centred and on top, without blocking.
    void showBox();

    QLabel *productName() const { return m_productName; }
    QLabel *purpose() const { return m_purpose; }
    QLabel *version() const { return m_version; }
    QLabel *notice() const { return m_notice; }
    QFrame *contentPanel() const { return m_contentPanel; }
    QPushButton *okButton() const { return m_okButton; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QFrame *m_contentPanel = nullptr;
    QLabel *m_productName = nullptr;
    QLabel *m_purpose = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_notice = nullptr;
    QPushButton *m_okButton = nullptr;
};
