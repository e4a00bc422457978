// The fonts of a PdfWriter document: subsets made by HarfBuzz's subsetter,
// their widths and the text of every code.
#include "platform/gdi/PdfFace.h"

#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace gdi {

namespace pdf {

// Each QChar is one UTF-16 unit written as four hex digits, so a character past U+FFFF comes out
// as its two surrogates without special handling. "A" gives <FEFF0041>, and an empty text gives
// <FEFF>, still a valid string.
QByteArray textString(const QString &s)
{
    QByteArray out = "<FEFF";
    char hex[8];
    for (QChar c : s) {
        std::snprintf(hex, sizeof hex, "%04X", unsigned(c.unicode()));
        out += hex;
    }
    out += '>';
    return out;
}

} // namespace pdf

using pdf::num;
using pdf::s16;
using pdf::u16;

namespace {

// Keeps only characters that need no escape in a PDF name: "Sans Serif" becomes "SansSerif".
// Characters outside Latin-1 are dropped too, so a name made of nothing else falls back to "Font"
// and the base font name never has an empty part.
QByteArray nameToken(const QString &s)
{
    QByteArray out;
    for (char c : s.toLatin1())
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            out += c;
    return out.isEmpty() ? QByteArray("Font") : out;
}

// The deleters let unique_ptr hold HarfBuzz objects, so every early return in the subsetting
// releases what was made so far. Destroying gives back one reference; an object HarfBuzz still
// refers to lives on.
struct HbBlob
{
    void operator()(hb_blob_t *b) const { hb_blob_destroy(b); }
};
struct HbFace
{
    void operator()(hb_face_t *f) const { hb_face_destroy(f); }
};
struct HbInput
{
    void operator()(hb_subset_input_t *i) const { hb_subset_input_destroy(i); }
};
struct HbPlan
{
    void operator()(hb_subset_plan_t *p) const { hb_subset_plan_destroy(p); }
};

// The tables a PDF font program needs: the outlines and metrics, and for an
// OpenType face with CFF outlines what a viewer asks of a whole font file.
// Layout tables stay out, so the subset holds the glyphs asked for and
// the pieces they are built from, nothing more.
const char *const trueTypeTables[] = {"head", "hhea", "maxp", "hmtx", "loca", "glyf"};
const char *const cffTables[] = {"head", "hhea", "maxp", "hmtx", "CFF ", "cmap", "OS/2", "post", "name"};

hb_tag_t tagOf(const char *t)
{
    return HB_TAG(t[0], t[1], t[2], t[3]);
}

// The face as HarfBuzz reads it, built from the tables the font engine gives.
std::unique_ptr<hb_face_t, HbFace> sourceFace(const QRawFont &raw, bool cff)
{
    std::unique_ptr<hb_face_t, HbFace> builder(hb_face_builder_create());
    const auto add = [&](const char *t) {
        const QByteArray data = raw.fontTable(t);
        // A table the font lacks is simply left out of the built face.
        if (data.isEmpty())
            return;
        // The blob must copy the bytes: `data` dies at the end of this lambda, while the builder
        // keeps the blob until the font file is put together.
        std::unique_ptr<hb_blob_t, HbBlob> blob(
            hb_blob_create(data.constData(), unsigned(data.size()), HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr));
        hb_face_builder_add_table(builder.get(), tagOf(t), blob.get());
    };
    if (cff)
        for (const char *t : cffTables)
            add(t);
    else
        for (const char *t : trueTypeTables)
            add(t);
    // Referencing the builder's blob serialises the added tables into one font file, which is then
    // opened as an ordinary face. That face holds its own reference to the blob, so `file` may go
    // at return.
    std::unique_ptr<hb_blob_t, HbBlob> file(hb_face_reference_blob(builder.get()));
    return std::unique_ptr<hb_face_t, HbFace>(hb_face_create(file.get(), 0));
}

// The subset of `glyphs` as a font file; `newGlyph` (TrueType) receives the
// subset's glyph number of each. Empty when the subsetter fails.
QByteArray subsetFont(const QRawFont &raw, bool cff, const std::vector<quint32> &glyphs,
                      std::vector<quint32> *newGlyph)
{
    auto face = sourceFace(raw, cff);
    std::unique_ptr<hb_subset_input_t, HbInput> input(hb_subset_input_create_or_fail());
    if (!face || !input)
        return QByteArray();
    // The set belongs to the input and is not released here.
    hb_set_t *set = hb_subset_input_glyph_set(input.get());
    for (quint32 g : glyphs)
        hb_set_add(set, g);
    // The page is drawn from the plain outlines, as the painter's PDF engine
    // embeds them, whatever the viewer's hinting. A CFF face keeps its glyph
    // numbers: the codes on the pages are those numbers.
    unsigned flags = HB_SUBSET_FLAGS_NO_HINTING;
    // Desubroutinizing writes each CFF outline out in full, with no calls to shared subroutines.
    if (cff)
        flags |= HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_DESUBROUTINIZE;
    hb_subset_input_set_flags(input.get(), flags);
    std::unique_ptr<hb_subset_plan_t, HbPlan> plan(hb_subset_plan_create_or_fail(face.get(), input.get()));
    if (!plan)
        return QByteArray();
    // The result runs parallel to `glyphs`. As the TrueType caller passes glyphs in code order,
    // entry 5 is the subset's glyph for code 5. A glyph the plan does not hold maps to 0, the
    // missing-glyph shape, so the positions of the others do not shift.
    if (newGlyph) {
        const hb_map_t *map = hb_subset_plan_old_to_new_glyph_mapping(plan.get());
        newGlyph->clear();
        for (quint32 g : glyphs)
            newGlyph->push_back(hb_map_get(map, g) == HB_MAP_VALUE_INVALID ? 0 : hb_map_get(map, g));
    }
    std::unique_ptr<hb_face_t, HbFace> result(hb_subset_plan_execute_or_fail(plan.get()));
    if (!result)
        return QByteArray();
    std::unique_ptr<hb_blob_t, HbBlob> blob(hb_face_reference_blob(result.get()));
    unsigned len = 0;
    const char *data = hb_blob_get_data(blob.get(), &len);
    // A deep copy, since the blob owning `data` is released on return.
    return QByteArray(data, qsizetype(len));
}

// High byte first, the order a CIDToGIDMap stream is read in.
void append16(QByteArray &t, quint16 v)
{
    t.append(char(v >> 8));
    t.append(char(v & 0xFF));
}

} // namespace

// Reads the sizes the other methods rely on and picks the kind of embedding. Widths and code
// tables are filled only for a face that can be embedded; an Outlines face leaves them empty and
// must not be asked for codes.
void PdfWriter::Face::setUp(const QRawFont &r)
{
    raw = r;
    const QByteArray head = raw.fontTable("head");
    const QByteArray hhea = raw.fontTable("hhea");
    const QByteArray maxp = raw.fontTable("maxp");
    hmtx = raw.fontTable("hmtx");
    // Offsets are those of the OpenType tables: unitsPerEm at 18 of head, the glyph count at 4 of
    // maxp, the number of full metrics at 34 of hhea. A table too short counts as absent, and the
    // face then ends up as Outlines.
    unitsPerEm = head.size() >= 54 && u16(head, 18) ? u16(head, 18) : raw.unitsPerEm();
    numGlyphs = maxp.size() >= 6 ? u16(maxp, 4) : 0;
    numHMetrics = hhea.size() >= 36 ? u16(hhea, 34) : 0;
    // A full hmtx entry takes four bytes, advance and side bearing, so this check keeps each
    // advance that width() reads inside the table.
    const bool metrics = head.size() >= 54 && numGlyphs > 0 && numHMetrics > 0 && hmtx.size() >= 4 * numHMetrics;
    if (metrics && !raw.fontTable("glyf").isEmpty() && !raw.fontTable("loca").isEmpty())
        kind = TrueType;
    else if (metrics && !raw.fontTable("CFF ").isEmpty())
        kind = Cff;
    else
        kind = Outlines;
    if (kind == Outlines)
        return;
    widths.assign(size_t(numGlyphs), -1);
    if (kind == TrueType) {
        // Code 0 is taken by glyph 0 from the start, which lets a 0 in codeOf mean "no code yet"
        // for every other glyph. The first one used gets code 1, and glyphOf and unicode grow
        // together from here.
        codeOf.assign(size_t(numGlyphs), 0);
        glyphOf.assign(1, 0);
        unicode.assign(1, 0);
    } else {
        used.assign(size_t(numGlyphs), false);
        // Glyph 0 is kept in any case, as glyph numbers out of range are written as 0.
        used[0] = true;
        unicode.assign(size_t(numGlyphs), 0);
    }
}

// Reads an advance on first use and keeps it. Glyphs from numHMetrics on share the last full
// entry's advance, as in a monospaced font that stores it once.
double PdfWriter::Face::width(quint32 g)
{
    if (g >= widths.size())
        return 0;
    double &w = widths[g];
    if (w < 0) {
        const int i = std::min<int>(int(g), numHMetrics - 1);
        // Rounded to the three decimals num() writes, so the text positions computed from it agree
        // with the viewer's. An advance of 1229 in a 2048-unit em is 600.09765625, kept as
        // 600.098.
        w = i < 0 ? 0 : std::nearbyint(u16(hmtx, 4 * i) * 1000.0 / unitsPerEm * 1000.0) / 1000.0;
    }
    return w;
}

// Writes the face's objects from the codes handed out so far, so it has to come after the last
// text using the face: a glyph coded later would have neither outline nor width.
void PdfWriter::writeFont(Face &f)
{
    const QRawFont &raw = f.raw;
    const bool cff = f.kind == Face::Cff;
    // The glyphs by code (a CFF face's codes are its glyph numbers).
    std::vector<quint32> glyphs;
    if (cff) {
        for (quint32 g = 0; g < f.used.size(); ++g)
            if (f.used[g])
                glyphs.push_back(g);
    } else {
        glyphs = f.glyphOf;
    }
    std::vector<quint32> newGlyph;
    const QByteArray file = subsetFont(raw, cff, glyphs, cff ? nullptr : &newGlyph);

    const double u = 1000.0 / f.unitsPerEm;
    const QByteArray head = raw.fontTable("head");
    const QByteArray hhea = raw.fontTable("hhea");
    const QByteArray os2 = raw.fontTable("OS/2");
    QString tagName;
    // The six-letter tag PDF puts before a subset's name, made from the face's index in base 26,
    // lowest digit first: 0 gives AAAAAA, 1 gives BAAAAA, 27 gives BBAAAA. It keeps two faces with
    // the same cleaned name apart.
    for (int i = 0, v = f.index; i < 6; ++i, v /= 26)
        tagName += QLatin1Char(char('A' + v % 26));
    const QByteArray base = tagName.toLatin1() + '+' + nameToken(raw.familyName()) + '-' + nameToken(raw.styleName());

    // The numbers are reserved up front because the objects refer to one another before they are
    // all written.
    const int descId = reserve(), cidId = reserve(), mapId = reserve();
    // A font whose subset could not be made keeps its glyphs out: viewers
    // then substitute a face, which is better than no page at all.
    const int fileId = file.isEmpty() ? 0 : reserve();
    if (fileId) {
        QByteArray extra;
        if (cff) {
            extra = " /Subtype /OpenType";
        } else {
            // Length1 is the size of the font program before compression.
            extra = " /Length1 ";
            num(extra, (long long)file.size());
        }
        writeStream(fileId, file, 6, extra);
    }
    beginObject(descId);
    QByteArray d = "<</Type /FontDescriptor /FontName /" + base + " /Flags ";
    // Flag 4 marks the font as symbolic, 64 as italic.
    num(d, (long long)(4 | (raw.style() != QFont::StyleNormal ? 64 : 0)));
    d += " /FontBBox [";
    // The bounding box in head: xMin, yMin, xMax, yMax, scaled from font units to thousandths of
    // an em.
    for (int at : {36, 38, 40, 42}) {
        num(d, s16(head, at) * u);
        d += ' ';
    }
    d += "] /ItalicAngle ";
    num(d, (long long)(raw.style() != QFont::StyleNormal ? -12 : 0));
    d += " /Ascent ";
    num(d, s16(hhea, 4) * u);
    d += " /Descent ";
    num(d, s16(hhea, 6) * u);
    d += " /CapHeight ";
    // The capital height exists only in the longer OS/2 tables, at offset 88; without it the
    // ascender stands in.
    num(d, (os2.size() >= 90 ? s16(os2, 88) : s16(hhea, 4)) * u);
    d += " /StemV ";
    num(d, (long long)(raw.weight() >= QFont::Bold ? 120 : 80));
    if (fileId) {
        d += cff ? " /FontFile3 " : " /FontFile2 ";
        num(d, (long long)fileId);
        d += " 0 R";
    }
    d += ">>\nendobj\n";
    write(d);

    // TrueType codes name the subset's glyphs through a map.
    int cidMapId = 0;
    // Two bytes for each code, in code order: the glyph for code 3 is at bytes 6 and 7. Without it
    // the viewer would take the codes for glyph numbers of the subset.
    if (!cff && fileId) {
        cidMapId = reserve();
        QByteArray m;
        for (quint32 g : newGlyph)
            append16(m, quint16(g));
        writeStream(cidMapId, m, 6);
    }
    beginObject(cidId);
    QByteArray c = "<</Type /Font /Subtype /" + QByteArray(cff ? "CIDFontType0" : "CIDFontType2") + " /BaseFont /" +
                   base + " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>> /FontDescriptor ";
    num(c, (long long)descId);
    c += " 0 R";
    if (!cff) {
        if (cidMapId) {
            c += " /CIDToGIDMap ";
            num(c, (long long)cidMapId);
            c += " 0 R";
        } else {
            c += " /CIDToGIDMap /Identity";
        }
    }
    // The default width is 0, so each code in use is listed with its own width, as in "5
    // [600.098]". These must be the same width() values the text positions were computed with.
    c += " /DW 0 /W [";
    for (size_t code = 0; code < (cff ? f.used.size() : f.glyphOf.size()); ++code) {
        if (cff && !f.used[code])
            continue;
        num(c, (long long)code);
        c += " [";
        num(c, f.width(cff ? quint32(code) : f.glyphOf[code]));
        c += "] ";
    }
    c += "]>>\nendobj\n";
    write(c);

    QByteArray m = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
                   "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                   "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<quint32> mapped;
    // Codes with no single character stay out of the map; their text is carried by the page's
    // ActualText spans, if at all.
    for (quint32 code = 0; code < f.unicode.size(); ++code)
        if (f.unicode[code])
            mapped.push_back(code);
    char hex[40];
    // A bfchar block may hold at most 100 entries, so 250 codes make blocks of 100, 100 and 50,
    // each opening with its own count.
    for (size_t i = 0; i < mapped.size(); i += 100) {
        const size_t end = std::min(mapped.size(), i + 100);
        num(m, (long long)(end - i));
        m += " beginbfchar\n";
        for (size_t k = i; k < end; ++k) {
            const char32_t ch = f.unicode[mapped[k]];
            // Characters past U+FFFF are written as a surrogate pair: U+1F600 less 0x10000 is
            // 0xF600, which gives D83D and DE00.
            if (ch > 0xFFFF)
                std::snprintf(hex, sizeof hex, "<%04X> <%04X%04X>\n", unsigned(mapped[k]),
                              unsigned(0xD800 + ((ch - 0x10000) >> 10)), unsigned(0xDC00 + ((ch - 0x10000) & 0x3FF)));
            else
                std::snprintf(hex, sizeof hex, "<%04X> <%04X>\n", unsigned(mapped[k]), unsigned(ch));
            m += hex;
        }
        m += "endbfchar\n";
    }
    m += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    writeStream(mapId, m, 6);

    // This number was reserved when the face was first met, so that pages could name the font
    // before it existed. Identity-H makes each two-byte code in the text the character identifier
    // that the widths and glyph map are indexed by.
    beginObject(f.fontId);
    QByteArray t = "<</Type /Font /Subtype /Type0 /BaseFont /" + base + " /Encoding /Identity-H /DescendantFonts [";
    num(t, (long long)cidId);
    t += " 0 R] /ToUnicode ";
    num(t, (long long)mapId);
    t += " 0 R>>\nendobj\n";
    write(t);
}

} // namespace gdi
