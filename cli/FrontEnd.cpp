/*
 * Fits the jobs' message boxes, file dialogs, log and progress to the command line. CliMessages
 * turns OK boxes into said lines and Yes/No boxes into a preset answer, --yes or a terminal
 * prompt, keeping notices, answers and any refusal. ConsoleReporter keeps every log line and, on a
 * terminal, leaves the last one open without its line end so that SetPosition can redraw it with a
 * bar. Finish must close that line before anything else is written to standard error.
 */
#include "cli/FrontEnd.h"

#include "cli/CliTexts.h"

namespace quelnet::cli {

namespace {

// Message texts join their lines with CR.
QString Lines(const QString& text) {
    // A copy, because replace changes its string in place and the argument is const.
    QString t = text;
    return t.replace(u'\r', u'\n');
}

QString Boxed(const Message& m) {
    return m.caption.isEmpty() ? Lines(m.text) : m.caption + ": " + Lines(m.text);
}

} // namespace

MessageAnswer CliMessages::Show(const Message& message) {
    // OK boxes need no answer: the bare text is kept as a notice, and the whole box is said as an
    // error for warning and error icons.
    if (message.buttons == MessageButtons::Ok) {
        m_notices << message.text;
        m_say(Boxed(message), message.icon == MessageIcon::Warning || message.icon == MessageIcon::Error);
        return MessageAnswer::Ok;
    }
    const auto preset = m_presets.constFind(message.text);
    // A preset matched by the exact box text is used before Ask, so neither --yes nor the terminal
    // is consulted; its answer is still recorded.
    const bool yes = preset != m_presets.constEnd() ? *preset : Ask(Boxed(message));
    m_answers << yes;
    return yes ? MessageAnswer::Yes : MessageAnswer::No;
}

bool CliMessages::Ask(const QString& text) {
    // --yes answers without saying anything and never sets the refused flag.
    if (m_yes)
        return true;
    // Without a console to ask on, the question is said as a note and then a refusal as an error.
    if (!m_prompts) {
        m_say(text, false);
        m_say(Tx(txt::RefusedNoTerminal), true);
        m_refused = true;
        return false;
    }
    if (m_beforePrompt)
        m_beforePrompt();
    m_prompts->Err(Tx(txt::YesNoPrompt).arg(text));
    const std::optional<QString> answer = m_prompts->ReadLine();
    const QStringList yes = Tx(txt::YesAnswers).split(u',');
    // End of input counts as no; the answer is trimmed and lower-cased before it is looked up
    // among the comma-separated yes words.
    if (answer && yes.contains(answer->trimmed().toLower()))
        return true;
    m_say(Tx(txt::RefusedByUser), true);
    m_refused = true;
    return false;
}

std::optional<QString> ArgumentFiles::Choose(const FileChoice& choice) const {
    // A proposed name ending in .QNC, in any case, takes --config; any other takes --texts.
    const QString& path =
        choice.fileName.endsWith(QLatin1String(".QNC"), Qt::CaseInsensitive) ? m_config : m_texts;
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void ConsoleReporter::Append(const QString& line) {
    m_lines << line;
    if (m_quiet)
        return;
    if (!m_terminal) {
        m_console.ErrLine(line);
        return;
    }
    // The previous running line is ended first, so the new line starts on its own row.
    if (m_open)
        m_console.Err(QStringLiteral("\n"));
    m_open = true;
    m_moved = false; // the position is still the last step's
    // Clearing the drawn text makes Redraw write the new line even if it matches what was drawn
    // before.
    m_drawn.clear();
    Redraw();
}

void ConsoleReporter::RemoveLast() {
    if (m_lines.isEmpty())
        return;
    m_lines.removeLast();
    if (m_terminal && m_open) {
        // Carriage return and the erase-line sequence wipe the running line, and the next Append
        // then starts at column 0 with no line end to write.
        m_console.Err(QStringLiteral("\r\x1b[2K"));
        m_open = false;
        m_drawn.clear();
    }
}

void ConsoleReporter::SetPosition(int position) {
    const bool changed = position != m_position;
    m_position = position;
    if (m_terminal && m_open && changed) {
        // The bar appears only once the position has changed since the line began, so a step that
        // never moves shows no 0% bar.
        m_moved = true;
        Redraw();
    }
}

void ConsoleReporter::Redraw() {
    QString text = QStringLiteral("\r\x1b[2K") + m_lines.last();
    // Only a running step (" ...") carries the bar.
    if (m_lines.last().endsWith(QLatin1String("...")) && m_moved && m_position > 0 && m_maximum > 0) {
        constexpr int Width = 30;
        // Position 50 of 200 fills 50*30/200 = 7 of the 30 cells and shows 25%; qBound keeps
        // positions beyond the maximum at a full bar.
        const int done = qBound(0, m_position * Width / m_maximum, Width);
        text += QStringLiteral("  [") + QString(done, u'#') + QString(Width - done, u'.') + u']' +
                QStringLiteral(" %1%").arg(qBound(0, m_position * 100 / m_maximum, 100));
    }
    // An unchanged text is not written again, so position steps too small to change the bar cost
    // no output.
    if (text != m_drawn)
        m_console.Err(text);
    m_drawn = text;
}

void ConsoleReporter::Finish() {
    // Calling it again does nothing more, since the first call closes the line; the destructor
    // relies on this.
    if (m_terminal && m_open)
        m_console.Err(QStringLiteral("\n"));
    m_open = false;
    m_drawn.clear();
}

} // namespace quelnet::cli
