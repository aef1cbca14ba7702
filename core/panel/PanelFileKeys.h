#pragma once
// The record keys of the panel file, one table per kind, shared by the writer
// and the reader so that both always agree on keys, order and value encoding.

#include "core/panel/ElementModel.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace quelnet {

// Appends the record's key lines ("p_en=yes", ...) in the file's order.
// Nothing when the slot has no record.
void WriteRecordKeys(const ElementRecords& records, int kind, int slot, QStringList& lines);
// The same lines appended to `text`, each ending in CR LF.
void WriteRecordKeys(const ElementRecords& records, int kind, int slot, QString& text);

// When `line` begins with one of the kind's record keys, assigns the value to
// that field of the record in `slot` and returns true. A slot outside the
// record array is never written (returns true all the same: the key was the kind's).
bool ReadRecordKey(ElementRecords& records, int kind, int slot, QStringView line);

// True when `line` begins with `key`, five ASCII characters ("x_px="). Compared
// in place: the reader asks it of every line for every key it might be.
inline bool StartsWithPanelKey(QStringView line, const char* key) {
    if (line.size() < 5)
        return false;
    const QChar* c = line.constData();
    for (int i = 0; i < 5; ++i)
        if (c[i].unicode() != char16_t(key[i]))
            return false;
    return true;
}

} // namespace quelnet
