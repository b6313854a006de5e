#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace orv::test {

// Another workstation for the multi-process tests: this test program started
// again, keeping a database open ("--hold-database FILE"), keeping a write
// transaction open on it ("--hold-write FILE") or holding a lock file
// ("--hold-lock FILE") until it is killed.
class OtherStation {
public:
    enum class Holds { Database, WriteTransaction, Lock };
    OtherStation(Holds what, const QString& file);
    ~OtherStation();
    OtherStation(const OtherStation&) = delete;
    OtherStation& operator=(const OtherStation&) = delete;

    // True once the other process holds what it was asked to.
    bool ready() const { return m_ready; }
    // Ends the process the hard way, as a crash would.
    void kill();

private:
    QProcess m_process;
    bool m_ready = false;
};

// A lock file held by another workstation.
class LockHolder : public OtherStation {
public:
    explicit LockHolder(const QString& path) : OtherStation(Holds::Lock, path) {}
};

// Another workstation that writes: this test program started again runs
// the statements on the company database file in one transaction, touches
// the change stamps of the file's data folder after the commit as the
// program does, and ends.  True when they all ran and committed.
bool WriteOnOtherStation(const QString& databaseFile, const QStringList& statements);

// "--add-companies DIR TEMPLATE COUNT": another workstation adding COUNT
// companies to DIR (CreateCompanyFile), printing each file name on a line.

// "--renumber-slowly FILE N": another workstation setting the offer series
// of the company database FILE to N in a write transaction; it prints
// "ready" and commits a second later.

// "--temp-folder": another process printing its PrivateTempFolder() and
// ending normally.

// Called first in a test program's main(): when the arguments ask for one of
// the modes above, the program becomes that other workstation and never
// returns; otherwise it returns at once.
void ActAsOtherStationWhenAsked(int argc, char** argv);

} // namespace orv::test
