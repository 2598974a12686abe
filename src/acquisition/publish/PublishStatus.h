#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <cstdint>

// Where publishing to the broker stands, for the status bar.
struct PublishStatus {
    enum class State {
        Off,        // publishing is switched off
        Connecting, // a connection is being made
        Connected,  // values go to the broker
        Waiting,    // the broker is away; the next try comes after a pause
        Refused,    // the broker refused the login or its certificate was refused (tried again
                    // after the longest pause), or the settings can never work (not tried)
    };

    State state = State::Off;
    // Why the broker is away or refused, in the operator's words.
    QString detail;
    // Seconds until the next try (Waiting, Refused).
    int retrySeconds = 0;
    int64_t queued = 0;
    // Values that will never reach the broker: the oldest of a full queue, and
    // those refused (by the broker, or by MQTT's rules) this run.
    int64_t dropped = 0;
    int64_t refused = 0;
    // The last refusal: its topic and why.
    QString refusal;
    // What the operator should know although values go out (a password sent without TLS).
    QStringList cautions;

    // "MQTT: connected · 0 queued", "MQTT: broker away (Connection refused), retry in 4 s · 310 queued",
    // then a line with the last refusal and one per caution.
    QString text() const;
    // The first line without the reason and the retry: "MQTT: broker away · 310 queued".
    QString shortText() const;

    bool operator==(const PublishStatus &other) const = default;

private:
    QString counts() const;
};

Q_DECLARE_METATYPE(PublishStatus)
