#pragma once

#include "ChannelFile.h"
#include "ChannelSettings.h"
#include "TChannelSlot.h"

#include <QDialog>

#include <cstdint>
#include <optional>

class ColourSquare;
class QAction;
class QTabWidget;
class QToolBar;
class QTreeWidgetItem;
class TChannelPage;
class TChartPage;
class TComportForm;
class TFormEthernetList;
class TLoggingPage;
class TModbusPage;
class TPortRegistry;
class TSeriThread;

// The channel dialog: defines, shows and edits one channel, the current one,
// which is new, running or stopped. It is created once and hidden on close.
// The dialog moves values between its controls and the channel file and
// settings functions; starting, stopping and removing are done by whoever
// connects to StartLoggingClicked, StopLoggingClicked and RemoveChannelClicked.
class TAddNewDeviceForm : public QDialog {
    Q_OBJECT

public:
    static inline const QString EditHint = QStringLiteral("Please stop logging to change the channel parameters!");

    explicit TAddNewDeviceForm(TPortRegistry &registry, QWidget *parent = nullptr);
    ~TAddNewDeviceForm() override;

    // The port dialogs opened by "Configure", "Conf." and "Add New".
    void SetPortDialogs(TComportForm *comportForm, TFormEthernetList *ethernetForm);

    void PrepareNewChannel();
    void ShowChannelSettings(const TChannelSlot &slot);

    // The port identifier the controls name: the serial port text, or the
    // canonical node for both Ethernet kinds.
    QString DialogPortId() const;
    // Index of DialogPortId() in PortList, -1 when it is not registered.
    int CurrentPortIndex() const;
    // Slot of the channel name on that port, -1 when either is unknown.
    int CurrentSlotIndex() const;

    void RefreshPages();
    void RefreshChartPage();
    void RefreshLoggingPage();
    // Locks or unlocks the pages and "Start Logging"; "Stop Logging" gets the opposite.
    void SetDialogEditable(bool editable);

    // The controls as the channel file stores them, and back.
    ChannelFileFields DialogFields() const;
    void ShowFields(const ChannelFileFields &fields);
    // Converts the controls; a function list without a selection keeps the
    // previous function code. The first malformed number is described in
    // *conversionError (empty when all converted).
    ChannelSettings ReadDialog(QString *conversionError = nullptr);
    // The converted controls, or nullopt after telling the operator what is wrong.
    std::optional<ChannelSettings> ValidatedSettings();

    // "Save To File": writes the channel file of the channel name. False when
    // the definition was refused or the file could not be written.
    bool SaveDevice2FileClick();
    // Loads a channel file into the controls (nothing is started).
    bool LoadChannelFile(const QString &path);
    void OpenDeviceFileClick();

    void ConfigurePort();
    void ConfNodeClick();
    void AddNewNodeClick();
    void CreateNewFolderClick();

    // The Ethernet node field, written by the node dialog.
    void SetNodeText(const QString &text);
    int CommType() const;
    // The serial port list; the serial port dialog copies it and selects in it.
    QStringList PortItems() const;
    void SelectPort(const QString &portName);

    // The Chart page's channel list: one item per channel of the program.
    QTreeWidgetItem *AddChartListItem(const TSeriesInfo &info);
    void RemoveChartListItems(const QString &channelName);
    static TSeriesInfo SeriesInfoOf(const QTreeWidgetItem *item);
    QList<QTreeWidgetItem *> ChartListItems() const;

    uint32_t PointColor() const;
    uint32_t BackgroundColor() const;
    uint32_t GridColor() const;
    uint32_t AxisColor() const;
    QString Directory() const;
    const ChannelSettings &CurrentSettings() const { return settings; }

    TChannelPage *ChannelPage() const { return channelPage; }
    TModbusPage *ModbusPage() const { return modbusPage; }
    TChartPage *ChartPage() const { return chartPage; }
    TLoggingPage *LoggingPage() const { return loggingPage; }
    QTabWidget *PageControl1() const { return pageControl; }
    QAction *PreviousPage_Action = nullptr;
    QAction *NextPage_Action = nullptr;
    QAction *OpenFromFile_Action = nullptr;
    QAction *SaveToFile_Action = nullptr;
    QAction *StartLogging_Action = nullptr;
    QAction *StopLogging_Action = nullptr;
    QAction *RemoveChannel_Action = nullptr;
    // Opens the register write for the channel shown; only a registered channel has a port to borrow.
    QAction *WriteRegister_Action = nullptr;

signals:
    void StartLoggingClicked();
    void StopLoggingClicked();
    void RemoveChannelClicked();
    void WriteRegisterClicked();

protected:
    // The choosers the operator answers; tests answer them instead.
    virtual std::optional<uint32_t> ChooseColour(uint32_t current);
    virtual std::optional<QString> AskFolderName();
    virtual QString ChooseChannelFile();

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildToolBar();
    void ConnectControls();
    void ShowDialog();
    void ApplyCommTypeEnabling();
    void UpdateEditHint();
    void UpdateWriteRegisterAction();
    void PickColour(ColourSquare *square);
    // Why the definition cannot be saved or started; empty when it can.
    QString DefinitionProblem(const ChannelFileFields &fields) const;
    TChannelSlot *CurrentSlot() const;

    TPortRegistry &registry;
    TComportForm *comportForm = nullptr;
    TFormEthernetList *ethernetForm = nullptr;
    ChannelSettings settings;

    QToolBar *toolBar = nullptr;
    QTabWidget *pageControl = nullptr;
    TChannelPage *channelPage = nullptr;
    TModbusPage *modbusPage = nullptr;
    TChartPage *chartPage = nullptr;
    TLoggingPage *loggingPage = nullptr;
};
