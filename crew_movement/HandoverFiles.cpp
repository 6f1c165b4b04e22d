// The handover files: the record of a departing member, in the crew add-on's 104-byte layout,
// written where the crew vessel made for the member reads it, and read back by receivers.
#include <cstring>

#include "crew_movement/Internal.h"

namespace handover {

CrewHandoverRecord DepartureRecord(const char* crewVesselName, const char* meshName,
                                   const Figures& figures, int evaParameter) {
    CrewHandoverRecord record = {};
    text::Copy(record.crewVesselName, crewVesselName);
    text::Copy(record.meshName, meshName);
    record.age = figures.age;
    record.pulse = figures.pulse;
    record.evaParameter = evaParameter;
    record.weight = figures.weight;
    record.reserved1 = 0;
    record.reserved2 = 0;
    return record;
}

bool WriteFile(const char* path, const CrewHandoverRecord& record) {
    unsigned char bytes[crewaddon::kHandoverRecordBytes];
    crewaddon::EncodeHandover(record, bytes);
    platform::File* f = platform::FileOpen(path, "wb");
    if (f == nullptr) return false;
    // The write, the flush and the close are each checked: a full disk or a write error may
    // show at any of them, and the close reports a failed write as well as a failed close.
    const bool written = platform::FileWrite(f, bytes, sizeof bytes) == sizeof bytes;
    const bool flushed = written && platform::FileFlush(f);
    const bool closed = platform::FileClose(f);
    if (written && flushed && closed) return true;
    (void)platform::FileDelete(path);  // a partial record must not be read as a whole one
    return false;
}

bool ReadFile(const char* path, CrewHandoverRecord& record) {
    unsigned char bytes[crewaddon::kHandoverRecordBytes] = {};
    if (!platform::FileReadRecord(path, bytes, sizeof bytes)) return false;
    CrewHandoverRecord read = {};
    crewaddon::DecodeHandover(bytes, read);
    record = read;
    crewaddon::HandoverText(read.crewVesselName, record.crewVesselName);
    crewaddon::HandoverText(read.meshName, record.meshName);
    return true;
}

bool Present(const char* path) {
    platform::FileSearch search;
    char name[kNameFieldSize];
    const bool found = platform::FileFindFirst(path, search, name, sizeof name);
    platform::FileFindClose(search);
    return found;
}

void DeleteTransferFileOf(const char* crewTag, const Figures& figures) {
    CrewHandoverRecord onDisk = {};
    if (!ReadFile(crewaddon::kTransferHandoverFile, onDisk)) return;
    char expected[kCrewVesselNameSize];
    CrewVesselName(crewTag, expected);
    if (std::strncmp(onDisk.crewVesselName, expected, sizeof onDisk.crewVesselName) != 0) return;
    if (FiguresOf(onDisk) != figures) return;
    (void)platform::FileDelete(crewaddon::kTransferHandoverFile);
}

}  // namespace handover
