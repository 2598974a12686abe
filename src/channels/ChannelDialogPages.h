#pragma once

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
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeView;
class QTreeWidget;

// The four pages of the channel dialog. Each page keeps its controls in one
// group box (`Group`), which is what gets locked while the channel runs.

class TChannelPage : public QWidget {
    Q_OBJECT

public:
    explicit TChannelPage(QWidget *parent = nullptr);

    QGroupBox *Group = nullptr;
    QLineEdit *ChannelName_Edit = nullptr;
    QLineEdit *GroupNamesCombo = nullptr;
    QLineEdit *ReadInterval_Edit = nullptr;
    QLineEdit *ResponseTime_Edit = nullptr;
    QLineEdit *TimeOut_Edit = nullptr;
};

class TModbusPage : public QWidget {
    Q_OBJECT

public:
    explicit TModbusPage(QWidget *parent = nullptr);

    static const QStringList CommTypeItems;
    static const QStringList FunctionItems;
    static const QStringList IOTypeItems;

    // Index of the chosen connection kind: 0 serial, 1 RTU frames over TCP, 2 Modbus TCP.
    int CommType() const;
    void SetCommType(int kind);
    // Replaces the port list (given sorted by text), leaving nothing selected.
    void SetPortItems(const QStringList &names);

    QGroupBox *Group = nullptr;
    QButtonGroup *RadioGroup1 = nullptr;
    QComboBox *COMPort_ComboBox = nullptr;
    QPushButton *Configure_Button = nullptr;
    QLineEdit *ComboBox1 = nullptr; // the Ethernet node, written by the node dialog
    QPushButton *ConfNode_Button = nullptr;
    QPushButton *AddNode_Button = nullptr;
    QLineEdit *SlaveID_Edit = nullptr;
    QComboBox *Function_Edit = nullptr;
    QLineEdit *Offset_Edit = nullptr;
    QComboBox *IOType_ComboBox = nullptr;

signals:
    void CommTypeChanged(int kind);
};

class TChartPage : public QWidget {
    Q_OBJECT

public:
    explicit TChartPage(QWidget *parent = nullptr);

    QGroupBox *Group = nullptr;
    QPushButton *ChannelColor_Button = nullptr;
    QPushButton *BackgroundColor_Button = nullptr;
    QPushButton *GridColor_Button = nullptr;
    QPushButton *AxisColor_Button = nullptr;
    ColourSquare *ChannelColor_Shape = nullptr;
    ColourSquare *BackgroundColor_Shape = nullptr;
    ColourSquare *GridColor_Shape = nullptr;
    ColourSquare *AxisColor_Shape = nullptr;
    // Every channel of the program; each item carries its channel's TSeriesInfo.
    QTreeWidget *ChannelsListView = nullptr;
};

class TLoggingPage : public QWidget {
    Q_OBJECT

public:
    explicit TLoggingPage(QWidget *parent = nullptr);

    static const QStringList ValueFormatItems;

    // The folder the tree shows, with the platform's separators.
    QString CurrentFolder() const { return currentFolder; }
    void ShowFolder(const QString &path);

    QGroupBox *Group = nullptr;
    QTreeView *DirectoryListBox1 = nullptr;
    QFileSystemModel *DirectoryModel = nullptr;
    QAction *CreateFolder_Action = nullptr;
    QComboBox *ComboValueFormat = nullptr;
    QLineEdit *EditFileInterval = nullptr;
    QLineEdit *EditFolderInterval = nullptr;
    QLineEdit *EditTitleName = nullptr;
    QCheckBox *logChangesOnly = nullptr;

private:
    QMenu *folderMenu = nullptr;
    QString currentFolder;
};
