#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>

// Where publishing to the broker stands, for the status bar.
struct PublishStatus {
    enum class State {
        Off,        // publishing is switched off
        Connecting, // a connection is being made
        Connected,  // values go to the broker
        Waiting,    // the broker is away; the next try comes after a pause
        Refused,    // the broker refused the user name or password, or the settings are unusable
    };

    State state = State::Off;
    // Why the broker is away or refused, in the operator's words.
    QString detail;
    // Seconds until the next try (Waiting, Refused).
    int retrySeconds = 0;
    int64_t queued = 0;
    int64_t dropped = 0;

    // "MQTT: connected · 0 queued", "MQTT: broker away (Connection refused), retry in 4 s · 310 queued", …
    QString text() const;
    // The same without the reason and the retry: "MQTT: broker away · 310 queued".
    QString shortText() const;

    bool operator==(const PublishStatus &other) const = default;
};

Q_DECLARE_METATYPE(PublishStatus)
