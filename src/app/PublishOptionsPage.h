#pragma once

#include "config/PublishSettings.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QToolButton;

// The "Publish" page of the options dialog: where the values go besides the
// logs, an MQTT broker. Shows the stored settings; "OK" stores what is shown.
class PublishOptionsPage : public QWidget {
    Q_OBJECT

public:
    explicit PublishOptionsPage(QWidget *parent = nullptr);

    void showSettings(const PublishSettings &settings);
    PublishSettings shownSettings() const;

    // Shows the stored settings.
    void loadStored();
    // Why the shown settings cannot be used (the TLS files checked too), or an empty text.
    QString problem() const;
    // A question to ask before settings that put something at risk are stored (a password
    // without TLS, stored values that could not be read and would be replaced), or an empty text.
    QString caution() const;
    // Stores the shown settings and, when they differ from the stored ones,
    // emits settingsApplied. False when the store could not be written.
    bool storeShown();
    // Drops what the operator changed since the settings were last shown.
    void revert();

    QCheckBox *enabledBox() const { return m_enabledBox; }
    QLineEdit *hostEdit() const { return m_hostEdit; }
    QSpinBox *portSpin() const { return m_portSpin; }
    QLineEdit *clientIdEdit() const { return m_clientIdEdit; }
    QLineEdit *topicPrefixEdit() const { return m_topicPrefixEdit; }
    QComboBox *qosCombo() const { return m_qosCombo; }
    QCheckBox *tlsBox() const { return m_tlsBox; }
    QLineEdit *caFileEdit() const { return m_caFileEdit; }
    QLineEdit *certFileEdit() const { return m_certFileEdit; }
    QLineEdit *userEdit() const { return m_userEdit; }
    QLineEdit *passwordEdit() const { return m_passwordEdit; }
    QSpinBox *queueLimitSpin() const { return m_queueLimitSpin; }

signals:
    void settingsApplied(const PublishSettings &settings);

private:
    QLineEdit *addFileRow(const QString &name, const QString &caption, const QString &fileKinds);
    void updateEnabledFields();

    PublishSettings shown;

    QCheckBox *m_enabledBox = nullptr;
    QLineEdit *m_hostEdit = nullptr;
    QSpinBox *m_portSpin = nullptr;
    QLineEdit *m_clientIdEdit = nullptr;
    QLineEdit *m_topicPrefixEdit = nullptr;
    QComboBox *m_qosCombo = nullptr;
    QCheckBox *m_tlsBox = nullptr;
    QLineEdit *m_caFileEdit = nullptr;
    QLineEdit *m_certFileEdit = nullptr;
    QLineEdit *m_keyFileEdit = nullptr;
    QLineEdit *m_userEdit = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QSpinBox *m_queueLimitSpin = nullptr;
    QWidget *fields = nullptr;
    QList<QWidget *> tlsFields;
};
