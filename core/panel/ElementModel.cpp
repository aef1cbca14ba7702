/*
 * Keeps the panel's element records in five vectors, one per kind, and gives them a single
 * interface driven by a kind number and a slot index. withArray picks the vector for a kind, and
 * each method hands it a generic lambda that works on whichever record type that vector holds.
 * Most methods check the kind and slot first and do nothing, or return 0, -1 or false, when either
 * is out of range. SlotFromName and ControlName turn a control name into a slot number and back.
 */
#include "core/panel/ElementModel.h"

#include <limits>
#include <type_traits>

namespace quelnet {

namespace {

// Any kind other than the first four falls to the track vector, so callers check IsElementKind
// first. Every branch must return the same type from f.
template <typename F>
auto withArray(ElementRecords& r, int kind, F f) {
    switch (kind) {
    case KindButton: return f(r.ES_Buttons);
    case KindDSign: return f(r.ES_DSigns);
    case KindASign: return f(r.ES_ASigns);
    case KindText: return f(r.ES_Texts);
    default: return f(r.ES_Tracks);
    }
}

} // namespace

int ElementRecords::Count(int kind) const {
    if (!IsElementKind(kind)) return 0;
    // The const_cast only lets the const method reuse withArray; the lambda just reads the size.
    return withArray(const_cast<ElementRecords&>(*this), kind, [](auto& a) { return int(a.size()); });
}

int ElementRecords::Append(int kind) {
    if (!IsElementKind(kind)) return -1;
    return withArray(*this, kind, [](auto& a) {
        a.emplace_back();
        return int(a.size()) - 1;
    });
}

bool ElementRecords::Enabled(int kind, int slot) const {
    if (!IsElementKind(kind) || slot < 0 || slot >= Count(kind)) return false;
    return withArray(const_cast<ElementRecords&>(*this), kind, [slot](auto& a) { return a[slot].sEnabled; });
}

void ElementRecords::SetEnabled(int kind, int slot, bool enabled) {
    if (!IsElementKind(kind) || slot < 0 || slot >= Count(kind)) return;
    withArray(*this, kind, [slot, enabled](auto& a) { a[slot].sEnabled = enabled; });
}

// Unchecked kinds read tracks, and .at throws std::out_of_range on a bad slot instead of returning
// a default.
ElementRecord ElementRecords::Record(int kind, int slot) const {
    switch (kind) {
    case KindButton: return ES_Buttons.at(size_t(slot));
    case KindDSign: return ES_DSigns.at(size_t(slot));
    case KindASign: return ES_ASigns.at(size_t(slot));
    case KindText: return ES_Texts.at(size_t(slot));
    default: return ES_Tracks.at(size_t(slot));
    }
}

// The kind comes from the record's own alternative, so a record can only land in the vector of its
// own type.
void ElementRecords::SetRecord(int slot, const ElementRecord& record) {
    const int kind = KindOf(record);
    if (slot < 0 || slot >= Count(kind)) return;
    std::visit(
        [&](const auto& rec) {
            withArray(*this, kind, [&](auto& a) {
                using Stored = typename std::decay_t<decltype(a)>::value_type;
                // Only the vector whose element type matches the held alternative is assigned; for
                // the other instantiations the lambda compiles to nothing.
                if constexpr (std::is_same_v<Stored, std::decay_t<decltype(rec)>>)
                    a[size_t(slot)] = rec;
            });
        },
        record);
}

void ElementRecords::Truncate(int kind, int count) {
    if (!IsElementKind(kind) || count < 0) return;
    withArray(*this, kind, [count](auto& a) {
        // Only shrinks: a count at or above the current size leaves the vector as it is.
        if (int(a.size()) > count) a.resize(size_t(count));
    });
}

bool SlotFromName(const QString& name, const char* prefix, int* slot) {
    // Called for every control whenever the window walks its children: no
    // copies of the name. Only ASCII digits, and the number must fit an int.
    const QLatin1StringView p(prefix);
    if (!name.startsWith(p) || name.size() == p.size()) return false;
    qint64 v = 0;
    for (qsizetype i = p.size(); i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (c < u'0' || c > u'9') return false;
        // v is at most INT_MAX before this step, so the product stays well inside qint64. With
        // prefix "b", "b12" gives 12, while "b" alone and "b-1" are rejected.
        v = v * 10 + (c - u'0');
        if (v > std::numeric_limits<int>::max()) return false;
    }
    // A null slot turns the call into a plain test of whether the name matches.
    if (slot) *slot = int(v);
    return true;
}

QString ControlName(const char* prefix, int slot) { return QString::fromLatin1(prefix) + QString::number(slot); }

} // namespace quelnet
