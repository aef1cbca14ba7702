/*
 * Reads a panel file through a host that only records which element slots it fills and where, then
 * turns the placed elements into controller configurations. ImportPanel first gathers the
 * non-empty text elements as labels, then walks the placed elements in file order, gives each the
 * nearest label and hands the circuits of each button, indicator and slider to a Collector. The
 * Collector groups circuits by address and port, merges circuits of the same name and notes the
 * ones it leaves out. A missing or unreadable file gives only an error; a damaged one is still
 * imported, with its reason as the first note.
 */
#include "bridge/PanelImport.h"

#include "core/base/ShownField.h"
#include "core/panel/PanelFile.h"
#include "core/panel/RunPoller.h"

#include <QRect>
#include <QSet>
#include <algorithm>
#include <utility>

namespace quelnet::bridge {

namespace {

// The panel window as far as the reader needs it: which slots got an element.
class ImportHost : public IPanelFileHost {
public:
    ElementRecords& PanelRecords() override { return records; }
    void SetPanelWindowState(int) override {}
    void SetPanelWindowRect(int, int, int, int) override {}
    // Hands the reader the lowest slot of this kind that no element of this file has filled yet.
    // When the search comes back with the record count, every existing slot is taken and a new
    // record is appended, so slots stay dense from zero.
    int AllocateElementSlot(int kind) override {
        const QSet<int>& taken = created[kind];
        const int slot = LowestFreeSlot(records.Count(kind), [&](int i) { return !taken.contains(i); });
        return slot == records.Count(kind) ? records.Append(kind) : slot;
    }
    void CreateElementViews(int kind, int slot, const QRect& rect) override {
        created[kind].insert(slot);
        order.append({kind, slot, rect});
    }

    // One element as the file placed it: its kind, its slot in the records of that kind, and its
    // rectangle, which the label search measures against.
    struct Placed {
        int kind, slot;
        QRect rect;
    };
    ElementRecords records;
    // Slots filled per kind, indexed by kind; AllocateElementSlot skips these so two elements
    // never share a record.
    QSet<int> created[ElementKindCount];
    QList<Placed> order; // in block order
};

// A text label names the element it lies next to: beside it on its row or
// above or below it in its column, at most this far from its edge.
constexpr int LabelReachPx = 20;

struct Label {
    QRect rect;
    QString text;
};

// How far `label` is from `element` when it lies next to it; -1 when it does
// not (too far, or only diagonally).
int LabelDistance(const QRect& element, const QRect& label) {
    // Distance between two spans, 0 when they overlap or touch. Example: an element covering x
    // 0..9 and a label starting at x 10 give dx 0; a label starting at x 30 gives 20, still in
    // reach; one at x 31 gives 21, too far.
    auto gap = [](int a0, int a1, int b0, int b1) { return std::max({0, b0 - a1, a0 - b1}); };
    // Rectangles hold their right and bottom edges: a gap of 1 is touching.
    const int dx = gap(element.left(), element.right() + 1, label.left(), label.right() + 1);
    const int dy = gap(element.top(), element.bottom() + 1, label.top(), label.bottom() + 1);
    // Rows and columns count as shared when the spans overlap by at least one pixel, so a label
    // overlapping the element in both directions gets distance 0 through the row test.
    const bool sameRow = element.top() <= label.bottom() && label.top() <= element.bottom();
    const bool sameColumn = element.left() <= label.right() && label.left() <= element.right();
    if (sameRow && dx <= LabelReachPx)
        return dx;
    if (sameColumn && dy <= LabelReachPx)
        return dy;
    return -1;
}

// The nearest label next to the element (the first in the file of equals).
QString LabelOf(const QRect& element, const QList<Label>& labels) {
    // Empty when no label is in reach, so callers can fall back to another name.
    QString best;
    int bestDistance = -1;
    for (const Label& l : labels) {
        const int d = LabelDistance(element, l.rect);
        // The strict comparison keeps the earlier label on a tie, which makes the result depend on
        // file order.
        if (d >= 0 && (bestDistance < 0 || d < bestDistance)) {
            best = l.text;
            bestDistance = d;
        }
    }
    return best;
}

class Collector {
public:
    // Circuits without a name are dropped silently; the other refusals leave a note. A second
    // circuit of an existing name is merged instead of added.
    void Add(const QString& host, quint16 port, const QString& pass, CircuitConfig circuit) {
        if (circuit.name.isEmpty())
            return;
        if (host.isEmpty() || port == 0) {
            notes << QStringLiteral("%1: no address or port, left out").arg(circuit.name);
            return;
        }
        // Circuit names must pass IsTopicName and be at most 8 characters long, otherwise they
        // cannot appear in a topic.
        if (!IsTopicName(circuit.name) || circuit.name.size() > 8) {
            notes << QStringLiteral("%1 (%2:%3): not a name the bridge can publish, left out")
                         .arg(circuit.name, host)
                         .arg(port);
            return;
        }
        // Creates the controller on first use, so a controller only exists once it has at least
        // one accepted circuit.
        ControllerConfig& c = Controller(host, port, pass);
        for (CircuitConfig& k : c.circuits) {
            if (k.name != circuit.name)
                continue;
            // Merging keeps the shortest period and the first non-empty label among the elements
            // that use this circuit.
            k.periodMs = std::min(k.periodMs, circuit.periodMs);
            k.analog = k.analog || circuit.analog;
            const QString name = k.friendlyName.isEmpty() ? circuit.friendlyName : k.friendlyName;
            // An output replaces an input entry of the same name wholesale (range, flags and all),
            // keeping only the merged period and label.
            if (circuit.output && !k.output) {
                const std::uint32_t period = k.periodMs;
                k = circuit;
                k.periodMs = period;
            }
            k.friendlyName = name; // the first element's label
            return;
        }
        c.circuits.append(circuit);
    }

    QList<ControllerConfig> controllers;
    QStringList notes;

private:
    // Controllers are keyed by address and port; the password of the first element that names them
    // is kept and later ones are ignored.
    ControllerConfig& Controller(const QString& host, quint16 port, const QString& pass) {
        for (ControllerConfig& c : controllers)
            if (c.address == host && c.port == port)
                return c;
        ControllerConfig c;
        QString name = host + u'_' + QString::number(port);
        for (QChar& ch : name)
            if (!(ch.isLetterOrNumber() && ch.unicode() < 128) && ch != u'-')
                ch = u'_';
        // Two spellings may come out alike ("a.b" and "a_b"): topics must not.
        c.name = name;
        // Adds _2, _3, ... until the name is unused, so a second controller spelled "a_b_80" after
        // "a.b:80" becomes "a_b_80_2".
        for (int n = 2; std::any_of(controllers.cbegin(), controllers.cend(),
                                    [&](const ControllerConfig& o) { return o.name == c.name; });
             ++n)
            c.name = name + u'_' + QString::number(n);
        c.address = host;
        c.port = port;
        c.password = pass;
        controllers.append(c);
        // The reference is used by Add before anything else is appended to the list.
        return controllers.last();
    }
};

std::uint32_t Period(std::uint32_t refresh) {
    // The run mode's rule: 0 means the default period.
    return std::uint32_t(RunPoller::NextFresh(0, refresh));
}

CircuitConfig Circuit(const QString& name, bool analog, bool output, std::uint32_t periodMs,
                      const QString& label) {
    CircuitConfig c;
    c.name = name;
    c.analog = analog;
    c.output = output;
    c.periodMs = periodMs;
    c.friendlyName = label;
    return c;
}

// A digital element has two circuits: its state circuit, an output when sI_Conn is 1, at the
// element's refresh period, and its output circuit at the default period. Either is skipped by Add
// when its name is empty.
template <typename Record> void AddDigital(Collector& out, const Record& r, const QString& label) {
    out.Add(r.sHost, r.sPort, r.sPass, Circuit(r.sI_DCir, false, r.sI_Conn == 1, Period(r.sI_Refr), label));
    out.Add(r.sHost, r.sPort, r.sPass, Circuit(r.sO_DCir, false, true, Period(0), label));
}

// The slider's range runs from its start value over sSteps steps of sStepVal. Example: start 10, 4
// steps of -2 gives last 2, so min 2, max 10, step 2. A zero step, no steps or an empty range
// leave the CircuitConfig range as default.
CircuitConfig SliderCircuit(const TES_Track& t, const QString& label) {
    CircuitConfig c = Circuit(t.sO_ACir, true, true, Period(0), label);
    const double first = t.sStartVal;
    const double last = double(t.sStartVal) + double(t.sSteps) * double(t.sStepVal);
    if (t.sStepVal != 0 && t.sSteps > 0 && first != last) {
        c.min = std::min(first, last);
        c.max = std::max(first, last);
        c.step = std::abs(double(t.sStepVal));
    }
    return c;
}

} // namespace

PanelImport ImportPanel(const QString& path) {
    PanelImport result;
    ImportHost host;
    const PanelLoadResult load = LoadPanelFile(path, host);
    // A missing file and other unreadable statuses end the import with only an error; Damaged
    // continues with what was read.
    if (load.Status == PanelLoadStatus::Missing) {
        result.error = QStringLiteral("%1: no such file").arg(path);
        return result;
    }
    if (load.Status != PanelLoadStatus::Read && load.Status != PanelLoadStatus::Damaged) {
        result.error = path + QStringLiteral(": ") + load.Why;
        return result;
    }
    Collector out;
    const ElementRecords& r = host.records;
    QList<Label> labels;
    // Labels are gathered in a first pass so an element can take a label that comes after it in
    // the file.
    for (const ImportHost::Placed& e : host.order)
        if (e.kind == KindText) {
            // One line, fit for a log and a JSON value.
            const QString text = ShownField(r.ES_Texts[std::size_t(e.slot)].sText.simplified());
            if (!text.isEmpty())
                labels.append({e.rect, text});
        }
    // Elements are handled in block order, which decides which label and which password win when
    // circuits and controllers are shared.
    for (const ImportHost::Placed& e : host.order) {
        const auto s = std::size_t(e.slot);
        const QString label = LabelOf(e.rect, labels);
        switch (e.kind) {
        case KindButton: {
            const TES_Button& b = r.ES_Buttons[s];
            // A button with no label nearby is named by its own caption, flattened to one line.
            AddDigital(out, b, label.isEmpty() ? ShownField(b.sCaption.simplified()) : label);
            break;
        }
        case KindDSign:
            AddDigital(out, r.ES_DSigns[s], label);
            break;
        case KindASign: {
            const TES_ASign& a = r.ES_ASigns[s];
            out.Add(a.sHost, a.sPort, a.sPass,
                    Circuit(a.sI_ACir, true, a.sI_Conn == 1, Period(a.sI_Refr), label));
            break;
        }
        case KindTrack: {
            const TES_Track& t = r.ES_Tracks[s];
            out.Add(t.sHost, t.sPort, t.sPass, SliderCircuit(t, label));
            break;
        }
        default: break;
        }
    }
    result.controllers = out.controllers;
    result.notes = out.notes;
    // The damage note goes first so it is read before the per-circuit notes it may explain.
    if (load.Status == PanelLoadStatus::Damaged)
        result.notes.prepend(path + QStringLiteral(": ") + load.Why);
    return result;
}

} // namespace quelnet::bridge
