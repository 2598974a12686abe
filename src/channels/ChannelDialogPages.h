#pragma once

#include "config/ProtocolWords.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>

class ColourSquare;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeView;
class QTreeWidget;

// The four pages of the channel dialog. Each page keeps its controls in one
// group box (`Group`), which is what gets locked while the channel runs.
// Number fields keep what is typed or pasted as it stands; the dialog refuses
// a text that is not a number in the field's range when the channel is saved
// or started, naming the field and its range.

class ChannelPage : public QWidget {
    Q_OBJECT

public:
    explicit ChannelPage(QWidget *parent = nullptr);

    QGroupBox *group = nullptr;
    QLineEdit *channelNameEdit = nullptr;
    QLineEdit *groupNameEdit = nullptr;
    QLineEdit *readIntervalEdit = nullptr;
    QLineEdit *responseTimeEdit = nullptr;
    QLineEdit *timeOutEdit = nullptr;
    // Scaling to engineering units, with a preview of one raw value.
    QLineEdit *scaleEdit = nullptr;
    QLineEdit *scaleOffsetEdit = nullptr;
    QLineEdit *unitEdit = nullptr;
    QLabel *scalingPreview = nullptr;
};

class ModbusPage : public QWidget {
    Q_OBJECT

public:
    explicit ModbusPage(QWidget *parent = nullptr);

    static const QStringList CommTypeItems;
    static const QStringList FunctionItems;
    static const QStringList IOTypeItems;

    // The chosen connection kind (its button's id is the stored number).
    CommType commType() const;
    void setCommType(CommType kind);
    // Replaces the port list (given sorted by text), leaving nothing selected.
    void setPortItems(const QStringList &names);

    QGroupBox *group = nullptr;
    QButtonGroup *protocolGroup = nullptr;
    QComboBox *portCombo = nullptr;
    QPushButton *configureButton = nullptr;
    QLineEdit *nodeEdit = nullptr; // the Ethernet node, written by the node dialog
    QPushButton *configureNodeButton = nullptr;
    QPushButton *addNodeButton = nullptr;
    QLineEdit *slaveIdEdit = nullptr;
    QComboBox *functionCombo = nullptr;
    QLineEdit *offsetEdit = nullptr;
    QComboBox *ioTypeCombo = nullptr;
    QCheckBox *byteSwapBox = nullptr; // "ByteSwap"

signals:
    void commTypeChanged(int kind);
};

class ChartBindingsPage : public QWidget {
    Q_OBJECT

public:
    explicit ChartBindingsPage(QWidget *parent = nullptr);

    QGroupBox *group = nullptr;
    QPushButton *channelColorButton = nullptr;
    QPushButton *backgroundColorButton = nullptr;
    QPushButton *gridColorButton = nullptr;
    QPushButton *axisColorButton = nullptr;
    ColourSquare *channelColorSwatch = nullptr;
    ColourSquare *backgroundColorSwatch = nullptr;
    ColourSquare *gridColorSwatch = nullptr;
    ColourSquare *axisColorSwatch = nullptr;
    // Every channel of the program; each item carries its channel's ChartBinding.
    // A ticked channel is drawn in this channel's window as well.
    QTreeWidget *channelsList = nullptr;
    QLabel *channelsListCaption = nullptr;
};

class LoggingPage : public QWidget {
    Q_OBJECT

public:
    explicit LoggingPage(QWidget *parent = nullptr);

    static const QStringList ValueFormatItems;

    // The folder the tree shows, with the platform's separators.
    QString currentFolder() const { return m_currentFolder; }
    void showFolder(const QString &path);

    QGroupBox *group = nullptr;
    QTreeView *folderTree = nullptr;
    QFileSystemModel *directoryModel = nullptr;
    QAction *createFolderAction = nullptr;
    QComboBox *valueFormatCombo = nullptr;
    QLineEdit *fileIntervalEdit = nullptr;
    QLineEdit *folderIntervalEdit = nullptr;
    QLineEdit *titleNameEdit = nullptr;
    QCheckBox *logChangesOnlyBox = nullptr;

private:
    QMenu *folderMenu = nullptr;
    QString m_currentFolder;
};
