#pragma once

#include "acquisition/polling/ChannelSlot.h"
#include "channels/ChartColours.h"
#include "config/ChannelFile.h"
#include "config/ChannelSettings.h"

#include <QDialog>

#include <cstdint>
#include <optional>

class ColourSquare;
class QAction;
class QTabWidget;
class QToolBar;
class QTreeWidgetItem;
class ChannelPage;
class ChartBindingsPage;
class SerialPortDialog;
class EthernetNodeDialog;
class LoggingPage;
class ModbusPage;
class PortRegistry;
class PortWorker;

// The channel dialog: defines, shows and edits one channel, the current one,
// which is new, running or stopped. It is created once and hidden on close.
// The dialog moves values between its controls and the channel file and
// settings functions; starting, stopping and removing are done by whoever
// connects to startLoggingClicked, stopLoggingClicked and removeChannelClicked.
class ChannelDialog : public QDialog {
    Q_OBJECT

public:
    static inline const QString EditHint = QStringLiteral("Please stop logging to change the channel parameters!");

    explicit ChannelDialog(PortRegistry &registry, QWidget *parent = nullptr);
    ~ChannelDialog() override;

    // The port dialogs opened by "Configure", "Conf." and "Add New".
    void setPortDialogs(SerialPortDialog *serialPortDialog, EthernetNodeDialog *ethernetDialog);

    void prepareNewChannel();
    // Shows a registered channel: its slot and the colours it is charted in.
    void showChannelSettings(const ChannelSlot &slot, const ChartColours &colours);

    // The port identifier the controls name: the serial port text, or the
    // canonical node for both Ethernet kinds.
    QString dialogPortId() const;
    // Index of dialogPortId() in the registry, -1 when it is not registered.
    int currentPortIndex() const;
    // Where the channel named on that port is, nullopt when either is unknown.
    std::optional<ChannelPosition> currentChannel() const;

    void refreshPages();
    void refreshChartPage();
    void refreshLoggingPage();
    // The scaling fields and their preview.
    void showScaling(const ValueScaling &scaling);
    void updateScalingPreview();
    // Locks or unlocks the pages and "Start Logging"; "Stop Logging" gets the opposite.
    void setDialogEditable(bool editable);

    // The controls as the channel file stores them, and back.
    ChannelFileFields dialogFields() const;
    void showFields(const ChannelFileFields &fields);
    // Converts the controls; a function list without a selection keeps the
    // previous function code. The first malformed number is described in
    // *conversionError (empty when all converted).
    ChannelSettings readDialog(QString *conversionError = nullptr);
    // The converted controls, or nullopt after telling the operator what is wrong.
    std::optional<ChannelSettings> validatedSettings();

    // "Save To File": writes the channel file of the channel name. False when
    // the definition was refused or the file could not be written.
    bool saveToFile();
    // Loads a channel file into the controls (nothing is started).
    bool loadChannelFile(const QString &path);
    void openChannelFile();
    // The controls came from a channel file by "Open From File", not typed anew.
    bool isOpenedFromFile() const { return openedFromFile; }

    void configurePort();
    void configureNode();
    void addNode();
    void createFolder();

    // The Ethernet node field, written by the node dialog.
    void setNodeText(const QString &text);
    CommType commType() const;
    // The serial port list; the serial port dialog copies it and selects in it.
    QStringList portItems() const;
    void selectPort(const QString &portName);

    // The Chart page's channel list: one item per channel of the program, each
    // the channel's own binding (its name and its position).
    QTreeWidgetItem *addChartListItem(const ChartBinding &info);
    void removeChartListItems(const QString &channelName);
    static ChartBinding seriesInfoOf(const QTreeWidgetItem *item);
    QList<QTreeWidgetItem *> chartListItems() const;

    // The colours the swatches of the Chart page show.
    ChartColours chartColours() const;
    QString directory() const;
    const ChannelSettings &currentSettings() const { return settings; }

    ChannelPage *channelPage() const { return m_channelPage; }
    ModbusPage *modbusPage() const { return m_modbusPage; }
    ChartBindingsPage *chartPage() const { return m_chartPage; }
    LoggingPage *loggingPage() const { return m_loggingPage; }
    QTabWidget *pageTabs() const { return pageControl; }
    QAction *previousPageAction = nullptr;
    QAction *nextPageAction = nullptr;
    QAction *openFromFileAction = nullptr;
    QAction *saveToFileAction = nullptr;
    QAction *startLoggingAction = nullptr;
    QAction *stopLoggingAction = nullptr;
    QAction *removeChannelAction = nullptr;
    // Opens the register write for the channel shown; only a registered channel has a port to borrow.
    QAction *writeRegisterAction = nullptr;

signals:
    void startLoggingClicked();
    void stopLoggingClicked();
    void removeChannelClicked();
    void writeRegisterClicked();

protected:
    // The choosers the operator answers; tests answer them instead.
    virtual std::optional<uint32_t> chooseColour(uint32_t current);
    virtual std::optional<QString> askFolderName();
    virtual QString chooseChannelFile();

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolBar();
    void connectControls();
    void showDialog();
    void applyCommTypeEnabling();
    void updateEditHint();
    void updateWriteRegisterAction();
    void pickColour(ColourSquare *square);
    void showChartColours(const ChartColours &colours);
    // Why the definition cannot be saved or started; empty when it can.
    QString definitionProblem(const ChannelFileFields &fields) const;
    ChannelSlot *currentSlot() const;

    PortRegistry &registry;
    SerialPortDialog *serialPortDialog = nullptr;
    EthernetNodeDialog *ethernetDialog = nullptr;
    ChannelSettings settings;

    QToolBar *toolBar = nullptr;
    QTabWidget *pageControl = nullptr;
    ChannelPage *m_channelPage = nullptr;
    ModbusPage *m_modbusPage = nullptr;
    ChartBindingsPage *m_chartPage = nullptr;
    LoggingPage *m_loggingPage = nullptr;
    bool openedFromFile = false;
};
