#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Makes the process, once started, end with the test program however that ends
// (a crash or a sanitizer's abort too): a peer left running would hold the test's
// output open, and CTest would wait for it until the test's time-out.
void endWithTestProgram(QProcess &process);

// A pair of connected pseudo-terminals made by socat, used as the two ends of a
// serial line. The links live in a temporary folder; socat stops with the object.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    // Unplugs the line: socat ends, its pseudo-terminals and both links go away.
    void stop();
    // Plugs it in again: a new pair under the same two links; true once both are there.
    bool restart();

    bool isReady() const { return ready; }
    QString errorText() const { return error; }
    // Device paths (symbolic links to the pseudo-terminals); open each end as a serial port.
    QString endA() const { return linkA; }
    QString endB() const { return linkB; }

private:
    bool startSocat();

    QTemporaryDir folder;
    QProcess socat;
    QString linkA;
    QString linkB;
    QString error;
    bool ready = false;
};

enum class PeerFramer { Rtu, Ascii, Socket };

// How a peer behaves besides serving the register map.
struct PeerOptions {
    int slaveId = 1;
    bool silent = false; // receives requests but never answers (libmodbus peer only)
    bool log = false;    // reports every request (see ModbusPeer::requestLog)
    int delayMs = 0;     // waits this long before each answer (libmodbus peer only)
    // Every holding register answers how often it was read so far, 1 at the first
    // read; with log, each read's line also says what was served and when
    // ("served=7 at=<steady clock ns>", served=0 for a refused read). libmodbus peer only.
    bool countReads = false;
    // An RTU peer on a pseudo-terminal behaves as a serial line of this speed
    // (11 bits a character): each answer is handed back only once the request's
    // and the answer's wire time and turnaroundMs have passed since the request
    // arrived. With log, each request's line then ends "rx=NS tx=NS": when the
    // request arrived and when the slave began to hand the answer back (steady
    // clock, ns; silent: "rx=NS" alone).
    // libmodbus RTU peer only; 0 answers at once.
    int lineBaud = 0;
    int turnaroundMs = 2;
};

// An independent Modbus slave process serving PeerRegisterMap. The factories
// never return null: check isReady() (errorText() says why not). TCP peers pick
// a free 127.0.0.1 port themselves. The process is killed with the object.
class ModbusPeer {
public:
    static std::unique_ptr<ModbusPeer> startLibmodbusTcp(const PeerOptions &options = {});
    static std::unique_ptr<ModbusPeer> startLibmodbusRtu(const QString &device, const PeerOptions &options = {},
                                                          int baud = 19200);
    // framer Socket is Modbus TCP; Rtu and Ascii over TCP are the "RTU/ASCII over TCP" forms.
    static std::unique_ptr<ModbusPeer> startPymodbusTcp(PeerFramer framer, const PeerOptions &options = {});
    static std::unique_ptr<ModbusPeer> startPymodbusSerial(PeerFramer framer, const QString &device,
                                                            const PeerOptions &options = {}, int baud = 19200);

    ~ModbusPeer();
    ModbusPeer(const ModbusPeer &) = delete;
    ModbusPeer &operator=(const ModbusPeer &) = delete;

    bool isReady() const { return ready; }
    QString errorText() const { return error; }
    int port() const { return tcpPort; } // 0 for a serial peer

    // Ends the process (SIGTERM, then kill); the port stays reserved for restart().
    void stop();
    // Starts the process again with the same arguments (same TCP port); true once it serves.
    bool restart();

    // With options.log: one line per request received so far, oldest first, in the form
    // "fc=3 addr=10 count=1" (function, start address, quantity; a write: "fc=6 addr=5 value=77").
    QStringList requestLog();
    // With options.log: after each write of coils (function 5) or registers
    // (function 16), what the slave's table holds there now, as
    // "stored fc=16 addr=20 regs=3FC0,0000" or "stored fc=5 addr=3 coil=1".
    QStringList storedLog();
    // Waits (bounded) until at least count request lines have arrived.
    bool waitForRequests(int count, int timeoutMs = 5000);

    // A free TCP port on 127.0.0.1 (bound and released again).
    static int freeTcpPort();

private:
    ModbusPeer(QString program, QStringList arguments, int tcpPort);
    bool startProcess();
    void collectOutput();

    QString program;
    QStringList arguments;
    int tcpPort = 0;
    QProcess process;
    QStringList logLines;
    QStringList storedLines;
    QByteArray partialLine;
    QString error;
    bool ready = false;
};
