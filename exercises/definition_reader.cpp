#include "exercises/definition_reader.h"

#include "exercises/writable_state.h"
#include "platform/files/handles.h"
#include "platform/state/program_state.h"
#include "platform/text/text.h"
#include "script/line_filter.h"
#include "script/line_source.h"
#include "shell/linereader.h"

namespace exercises {

namespace {

struct DefinitionReaderState {
    int16_t LastAlternation = 0;
};

bool startsWithLetter(const QString &line, char letter)
{
    return line.size() >= 2 && line.at(0) == QLatin1Char(letter) && line.at(1) == u' ';
}

// A Z, V or X number is read leniently (no number gives 0) but must fit 16 bits.
bool numberFits(const QString &text)
{
    bool ok = true;
    plat::toInt16(plat::leadingNumber(text), &ok);
    return ok;
}

// A P percentage must be one decimal number.
bool percentIsNumber(const QString &text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

// The conditions the definition reader checks before the shared filter applies a line:
// false for a condition line whose number the shared filter would read as something else.
bool conditionLineIsValid(const QString &line)
{
    if (startsWithLetter(line, 'P')) {
        if (line.size() >= 3 && line.at(2) == u'*')
            return line.size() == 3 || percentIsNumber(line.mid(3));
        return percentIsNumber(line.mid(2));
    }
    for (char letter : {'Z', 'V'}) {
        if (startsWithLetter(line, letter))
            return numberFits(line.mid(line.size() >= 3 && line.at(2) == u'#' ? 3 : 2));
    }
    if (startsWithLetter(line, 'X'))
        return numberFits(line.mid(2));
    return true;
}

// A "P *" line after a taken block skips without reading its percentage, so only the
// lines that reach the random choice need a valid number: checked here in the same order.
bool percentIsRead(const QString &line)
{
    if (!startsWithLetter(line, 'P'))
        return true;
    if (line.size() >= 3 && line.at(2) == u'*')
        return line.size() > 3 && LastDefinitionAlternation() != 0;
    return true;
}

} // namespace

int16_t &LastDefinitionAlternation() { return plat::program().part<DefinitionReaderState>().LastAlternation; }

namespace {

// Reads the next content line of the file open under `handle`, starting at `offset` (0
// for the first call; moved past every line read, condition lines included). `line` gets
// the content line exactly as stored. On kDefinitionFormatError `line` is the offending
// condition line (a P percentage that is no decimal number, or a Z, V or X number outside
// 16 bits) and `offset` lies past it, so a caller may report it and read on.
int16_t ReadDefinitionLine(int16_t handle, int32_t &offset, QString &line)
{
    script::LineSource &source = script::lineSource();
    for (;;) {
        if (!source.ReadTextLine(handle, offset, line))
            return kDefinitionEnd;
        if (line.isEmpty() || line.at(0) == u';')
            continue;
        // Z, V, X and U take effect wherever they stand, even in a skipped block.
        const bool isP = line == u"P" || startsWithLetter(line, 'P');
        if (!isP) {
            if (!conditionLineIsValid(line))
                return kDefinitionFormatError;
            if (script::ApplyConditionLine(line, offset, LastDefinitionAlternation()))
                continue;
        }
        // The level, scale and variant test comes first: a P line in a rejected block
        // changes nothing.
        if (script::LineIsSkippedBesidesAlternation())
            continue;
        if (isP) {
            if (percentIsRead(line) && !conditionLineIsValid(line))
                return kDefinitionFormatError;
            script::ApplyConditionLine(line, offset, LastDefinitionAlternation());
            continue;
        }
        if (script::lineFilter().PBlockSkip == 0)
            return kDefinitionLine;
    }
}

} // namespace

DefinitionFile::DefinitionFile(const QString &path)
{
    m_handle = shell::OpenTextFile(path, plat::OpenRead);
    if (m_handle < 0)
        return;
    m_savedSkip = script::LeaveAlternationBlock();
}

DefinitionFile::~DefinitionFile() { close(); }

int16_t DefinitionFile::next(QString &line)
{
    if (m_handle < 0)
        return kDefinitionEnd;
    return ReadDefinitionLine(m_handle, m_offset, line);
}

void DefinitionFile::close()
{
    if (m_handle < 0)
        return;
    plat::closeFile(m_handle);
    m_handle = -1;
    script::ResumeAlternationBlock(m_savedSkip);
}

} // namespace exercises
