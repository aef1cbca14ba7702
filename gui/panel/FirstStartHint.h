#pragma once
// The run window of a panel that does not exist yet (the first start of an
// installed program, from its menu entry) would be an empty grey window. It
// shows instead how to begin: the editor, the toolbox, the simulator and the
// demonstration panel. The text stays until a panel file exists.
#include "core/panel/PanelFile.h"

class QLabel;
class QWidget;

namespace quelnet {

// The hint's text for a panel to be kept at `where`; the demonstration panel
// is named when `demoPanel` is not empty.
QString FirstStartText(const PanelFileLocation& where, const QString& demoPanel);

// The demonstration panel installed with the program
// (<prefix>/share/quelnet/quelnet_scr.cnf beside <prefix>/bin), or empty.
QString InstalledDemoPanel();

// A label over the whole window (object name "FirstStartHint") with that text.
QLabel* ShowFirstStartHint(QWidget& window, const PanelFileLocation& where);

} // namespace quelnet
