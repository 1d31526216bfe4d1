#pragma once

#include <QByteArray>
#include <QString>

namespace vexa::platform {

// What a program run writes of itself where another run, on this PC or another, reads it later
// (the lock file's note, the data folder's session mark): the PC by host name and machine ID, the
// boot, and the process. Only a PC that knows its machine ID can be told from another of its
// host name: PCs cloned from one image, or left on a maker's default name, share a host name, and
// an image prepared for cloning may have no machine ID at all.
struct PcIdentity
{
    QString host;
    QByteArray machineId; // empty where the system keeps none (/etc/machine-id missing or empty)
    QByteArray bootId;
    qint64 pid = 0;
    // The process's start in clock ticks after boot: with the boot ID it tells a process from a
    // later one that got the same ID. 0 where unknown.
    qint64 processStart = 0;

    // This program run's.
    static PcIdentity ThisRun();

    // As a note of lines, the way QLockFile writes its first ones too: process ID, program, host
    // name, machine ID, boot ID, then the process's start. For a person who looks at the file as
    // well as for a later run.
    QByteArray Note() const;
    // What a note names; the lines it lacks (a note of an older version) stay empty or 0.
    static PcIdentity FromNote(const QByteArray &note);

    // The same PC: one host name and one machine ID, which both must know. A run that cannot name
    // its PC is never taken for this PC, nor this PC for another's of its name.
    bool SamePcAs(const PcIdentity &other) const;
    // A run of this PC in this boot whose process has ended: nothing of it runs any more.
    bool IsEndedRunHere() const;
};

// Whether a process with that ID and start (PcIdentity::processStart; 0: any start) runs on this
// PC now.
bool ProcessRuns(qint64 pid, qint64 start);

} // namespace vexa::platform
