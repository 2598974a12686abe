#include "app/PublishOptionsPage.h"

#include "acquisition/publish/BrokerTls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit *makeEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

PublishOptionsPage::PublishOptionsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName("publishTab");
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    m_enabledBox = new QCheckBox(QStringLiteral("Publish to an MQTT broker"), this);
    m_enabledBox->setObjectName("publishEnabledBox");
    outer->addWidget(m_enabledBox);

    fields = new QWidget(this);
    fields->setObjectName("publishFields");
    auto *form = new QFormLayout(fields);
    form->setContentsMargins(0, 0, 4, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    outer->addWidget(fields);
    outer->addStretch(1);

    m_hostEdit = makeEdit("brokerHostEdit", fields);
    form->addRow(QStringLiteral("Broker"), m_hostEdit);
    m_portSpin = new QSpinBox(fields);
    m_portSpin->setObjectName("brokerPortSpin");
    m_portSpin->setRange(1, 65535);
    form->addRow(QStringLiteral("Port"), m_portSpin);
    m_clientIdEdit = makeEdit("clientIdEdit", fields);
    form->addRow(QStringLiteral("Client id"), m_clientIdEdit);
    m_topicPrefixEdit = makeEdit("topicPrefixEdit", fields);
    form->addRow(QStringLiteral("Topic prefix"), m_topicPrefixEdit);
    m_qosCombo = new QComboBox(fields);
    m_qosCombo->setObjectName("qosCombo");
    m_qosCombo->addItems(
        {QStringLiteral("0 (at most once)"), QStringLiteral("1 (at least once)"), QStringLiteral("2 (exactly once)")});
    form->addRow(QStringLiteral("QoS"), m_qosCombo);
    m_userEdit = makeEdit("userEdit", fields);
    form->addRow(QStringLiteral("User"), m_userEdit);
    m_passwordEdit = makeEdit("passwordEdit", fields);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Password"), m_passwordEdit);
    m_queueLimitSpin = new QSpinBox(fields);
    m_queueLimitSpin->setObjectName("queueLimitSpin");
    m_queueLimitSpin->setRange(1, PublishSettings::MaxQueueLimitMB);
    m_queueLimitSpin->setSuffix(QStringLiteral(" MB"));
    form->addRow(QStringLiteral("Queue limit"), m_queueLimitSpin);
    m_tlsBox = new QCheckBox(QStringLiteral("TLS"), fields);
    m_tlsBox->setObjectName("tlsBox");
    form->addRow(m_tlsBox);
    m_caFileEdit = addFileRow("caFile", QStringLiteral("CA file"), QStringLiteral("Certificates (*.crt *.pem);;All files (*)"));
    m_certFileEdit = addFileRow("certFile", QStringLiteral("Certificate"), QStringLiteral("Certificates (*.crt *.pem);;All files (*)"));
    m_keyFileEdit = addFileRow("keyFile", QStringLiteral("Key file"), QStringLiteral("Keys (*.key *.pem);;All files (*)"));

    connect(m_enabledBox, &QCheckBox::toggled, this, &PublishOptionsPage::updateEnabledFields);
    connect(m_tlsBox, &QCheckBox::toggled, this, &PublishOptionsPage::updateEnabledFields);
    showSettings(shown);
}

QLineEdit *PublishOptionsPage::addFileRow(const QString &name, const QString &caption, const QString &fileKinds)
{
    auto *row = new QWidget(fields);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    QLineEdit *edit = makeEdit(name + QStringLiteral("Edit"), row);
    auto *browse = new QToolButton(row);
    browse->setObjectName(name + QStringLiteral("Button"));
    browse->setText(QStringLiteral("…"));
    browse->setToolTip(QStringLiteral("Choose the %1").arg(caption));
    // The field's caption belongs to the row; edit and button carry their own names.
    edit->setAccessibleName(caption);
    browse->setAccessibleName(QStringLiteral("Choose the %1").arg(caption));
    layout->addWidget(edit, 1);
    layout->addWidget(browse);
    static_cast<QFormLayout *>(fields->layout())->addRow(caption, row);
    connect(browse, &QToolButton::clicked, this, [this, edit, caption, fileKinds] {
        const QString path = QFileDialog::getOpenFileName(this, caption, edit->text(), fileKinds);
        if (!path.isEmpty())
            edit->setText(path);
    });
    tlsFields.append(row);
    return edit;
}

void PublishOptionsPage::showSettings(const PublishSettings &settings)
{
    shown = settings;
    m_enabledBox->setChecked(settings.enabled);
    m_hostEdit->setText(settings.host);
    m_portSpin->setValue(settings.port);
    m_clientIdEdit->setText(settings.clientId);
    m_topicPrefixEdit->setText(settings.topicPrefix);
    m_qosCombo->setCurrentIndex(settings.qos);
    m_tlsBox->setChecked(settings.tls);
    m_caFileEdit->setText(settings.caFile);
    m_certFileEdit->setText(settings.certFile);
    m_keyFileEdit->setText(settings.keyFile);
    m_userEdit->setText(settings.user);
    m_passwordEdit->setText(settings.password);
    m_queueLimitSpin->setValue(settings.queueLimitMB);
    updateEnabledFields();
}

PublishSettings PublishOptionsPage::shownSettings() const
{
    PublishSettings settings;
    settings.enabled = m_enabledBox->isChecked();
    settings.host = m_hostEdit->text().trimmed();
    settings.port = m_portSpin->value();
    settings.clientId = m_clientIdEdit->text().trimmed();
    settings.topicPrefix = m_topicPrefixEdit->text().trimmed();
    settings.qos = m_qosCombo->currentIndex();
    settings.tls = m_tlsBox->isChecked();
    settings.caFile = m_caFileEdit->text().trimmed();
    settings.certFile = m_certFileEdit->text().trimmed();
    settings.keyFile = m_keyFileEdit->text().trimmed();
    settings.user = m_userEdit->text();
    settings.password = m_passwordEdit->text();
    settings.queueLimitMB = m_queueLimitSpin->value();
    return settings;
}

void PublishOptionsPage::loadStored()
{
    showSettings(readPublishSettings());
}

QString PublishOptionsPage::problem() const
{
    const PublishSettings settings = shownSettings();
    if (!settings.enabled)
        return {};
    if (QString problem = publishSettingsProblem(settings); !problem.isEmpty())
        return problem;
    return tlsFilesProblem(settings);
}

QString PublishOptionsPage::caution() const
{
    const PublishSettings settings = shownSettings();
    QStringList risks;
    // The page shows defaults in their place: OK would store those, TLS off among them.
    if (!shown.unreadable.isEmpty())
        risks << shown.unreadable.join(QLatin1Char(' '))
                     + QStringLiteral(" The page shows the default instead, and OK stores what it shows.");
    if (settings.enabled && !settings.tls && !settings.password.isEmpty())
        risks << QStringLiteral("Without TLS the password goes to the broker unencrypted: anyone on the network "
                                "can read it.");
    if (risks.isEmpty())
        return {};
    return risks.join(QLatin1Char('\n')) + QStringLiteral("\nStore these settings all the same?");
}

bool PublishOptionsPage::storeShown()
{
    const PublishSettings settings = shownSettings();
    const bool changed = settings != readPublishSettings();
    const bool stored = writePublishSettings(settings);
    shown = settings;
    if (changed)
        emit settingsApplied(settings);
    return stored;
}

void PublishOptionsPage::revert()
{
    showSettings(shown);
}

void PublishOptionsPage::updateEnabledFields()
{
    fields->setEnabled(m_enabledBox->isChecked());
    for (QWidget *row : tlsFields)
        row->setEnabled(m_tlsBox->isChecked());
}
