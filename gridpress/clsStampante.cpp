/*
 * Records a print job as a packed list of commands while applying the same operations to the
 * measuring printer, so later measurements follow the fonts and cursor already recorded. The
 * writers fill a ComandoPrt and hand it to AddCmd, which packs it into chunks and notes where
 * pages end; GetCmd unpacks commands by index. Packing and unpacking must stay mirror images: both
 * keep the same short history of past commands and restart it at the indexed ones. Opening a job
 * empties the list and reads the sheet's measures, which supply the margins the writers add.
 */
#include "gridpress/clsStampante.h"

#include "platform/vb/vb.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <sys/mman.h>

namespace gridpress {

std::int32_t Intero(double x)
{
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(x);
    // The range is tested before the cast, because casting a NaN or an out-of-range double to an
    // integer is undefined in C++.
    if (!std::isfinite(r) || r < std::numeric_limits<std::int32_t>::min()
        || r > std::numeric_limits<std::int32_t>::max())
        vb::Raise(vb::errOverflow);
    return static_cast<std::int32_t>(r);
}

std::int32_t Somma(std::int32_t a, std::int32_t b)
{
    std::int32_t r;
    if (__builtin_add_overflow(a, b, &r))
        vb::Raise(vb::errOverflow);
    return r;
}

namespace {
// Font sizes are kept with four decimals, as the printer's font object keeps them.
double QuattroDecimali(double v)
{
    return std::nearbyint(v * 10000.0) / 10000.0;
}

} // namespace

// The size is set twice: first as asked, then as the device reports it plus
// 0.01 pt, kept to four decimals like the printer's own font object.
void ImpostaDimensioneSu(Superficie &s, double punti)
{
    s.SetFontSize(punti);
    // The size is read back because the device may settle on another one than asked: if it reports
    // 9.75, the second call asks for 9.76.
    s.SetFontSize(QuattroDecimali(QuattroDecimali(s.FontSize()) + 0.01));
}

std::int16_t Int16(std::int32_t v)
{
    if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
        vb::Raise(vb::errOverflow);
    return static_cast<std::int16_t>(v);
}

clsStampante::clsStampante(Superficie &stampante) : dev(stampante)
{
    // Puts the list in the same empty state a new job starts from; the sheet's measures stay zero
    // until OpenPrintProcedure.
    Svuota();
    Aperta_ = false;
}

clsStampante::~clsStampante()
{
    ClosePrintProcedure();
}

// Drops the commands and whatever describes them, but leaves Aperta_ and the sheet's measures
// alone, so callers set the open state themselves.
void clsStampante::Svuota()
{
    Pezzi.clear();
    Pezzi.shrink_to_fit();
    // A full last chunk that does not exist: the next AddCmd finds no room and allocates the first
    // one.
    Usato = Pezzo;
    Indice.clear();
    Indice.shrink_to_fit();
    Pagine.clear();
    CodiciIgnoti = false;
    // Stops GetCmd from continuing at a place inside a chunk that has just been freed.
    UltimoLetto = -1;
    DopoUltimo = 0;
    Scritti.Azzera();
    Letti.Azzera();
    NrComandi = 0;
    DimComandi = 0;
}

namespace {
// Codes 2..9 and 1001..1008 in one byte (below 0x40), alone when the command
// repeats the last (+0x40) or the last but one (+0x80) of its code; any other
// code after an escape byte, its numbers as they are.
constexpr std::uint8_t Escape = 0xFF;
// These two bits belong to the code byte. The text bits below have the same values but go in the
// flags byte, whose bits 0 to 4 mark the numbers that follow.
constexpr std::uint8_t ComeUltimo = 0x40;
constexpr std::uint8_t ComePenultimo = 0x80;
constexpr std::uint8_t TestoLatino = 0x40;
constexpr std::uint8_t TestoUtf16 = 0x80;

// The code's byte, or 0 for a code outside the table.
std::uint8_t Tipo(std::int16_t codice)
{
    // Results run from 2 to 9 and from 11 to 18, so they index the 19 rows of Precedenti. With a
    // repeat bit added they still never equal Escape or the zero that ends a chunk.
    if (codice >= 2 && codice <= 9)
        return static_cast<std::uint8_t>(codice);
    if (codice >= 1001 && codice <= 1008)
        return static_cast<std::uint8_t>(codice - 1001 + 11);
    return 0;
}

// Returns the place after the last byte written, at most five bytes on. Zigzag keeps small
// negatives short: -1 becomes 1 and takes one byte, while 100 becomes 200 and is written as 0xC8
// 0x01.
std::uint8_t *Scrivi(std::uint8_t *p, std::int32_t v)
{
    // Zigzag, then seven bits a byte.
    std::uint32_t u = (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
    while (u >= 0x80) {
        *p++ = static_cast<std::uint8_t>(u | 0x80);
        u >>= 7;
    }
    *p++ = static_cast<std::uint8_t>(u);
    return p;
}

// Reverses Scrivi and moves the caller's pointer past the number; a byte without the top bit ends
// it.
std::int32_t Leggi(const std::uint8_t *&p)
{
    std::uint32_t u = 0;
    int shift = 0;
    for (;;) {
        const std::uint8_t b = *p++;
        u |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if (!(b & 0x80))
            break;
        shift += 7;
    }
    // The lowest bit holds the sign: when it is 1 the right-hand side is all ones and flips the
    // rest, so 1 gives back -1.
    return static_cast<std::int32_t>((u >> 1) ^ (~(u & 1) + 1));
}

// Differences wrap around as 32-bit numbers do, so every pair of values has one.
std::int32_t Meno(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

std::int32_t Piu(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Fixes the order of the five numbers; their position here is also their bit in the flags byte,
// with Valore at bit 4.
void Numeri(const ComandoPrt &c, std::int32_t (&v)[5])
{
    for (int i = 0; i < 4; ++i)
        v[i] = c.Par[i];
    v[4] = c.Valore;
}

// The newest of a code's two commands becomes the last but one.
void Ricorda(std::int32_t (&storia)[2][5], const std::int32_t (&v)[5])
{
    // The older slot must be filled first, or the previous command would be lost under the new
    // one.
    std::memcpy(storia[1], storia[0], sizeof storia[0]);
    std::memcpy(storia[0], v, sizeof storia[0]);
}
} // namespace

// The memory comes from aligned_alloc, so it has to go back through free, not delete.
void clsStampante::Libera::operator()(std::uint8_t *p) const
{
    std::free(p);
}

// A chunk is a whole number of 2 MB pages, and asks the kernel for pages of
// that size: a big job fills tens of megabytes of fresh memory, and a fault for
// every 4 KB of it cost more than writing the commands.
std::unique_ptr<std::uint8_t[], clsStampante::Libera> clsStampante::NuovoPezzo(size_t dim)
{
    constexpr size_t pagina = 2 << 20;
    // Rounds up to whole pages, as aligned_alloc wants a size that is a multiple of the alignment:
    // 2097153 bytes become 4194304.
    dim = (dim + pagina - 1) / pagina * pagina;
    void *p = std::aligned_alloc(pagina, dim);
    if (!p)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // The result is ignored because this is advice; the chunk is usable with ordinary pages too.
    madvise(p, dim, MADV_HUGEPAGE);
#endif
    return std::unique_ptr<std::uint8_t[], Libera>(static_cast<std::uint8_t *>(p));
}

// Packs one command at the end of the list. The chunk is chosen first, then the index entry is
// made, then the bytes are written, and the count grows last, so the index records where the
// command really starts.
void clsStampante::AddCmd(const ComandoPrt &cmd)
{
    // DimComandi is a counter that grows by 2000 and reserves no memory; the sum raises overflow
    // before the command is stored.
    if (NrComandi >= DimComandi)
        DimComandi = Somma(DimComandi, Blocco);
    // Remembered so that the check for unknown codes can skip the walk through the whole list.
    if (!CodiceNoto(cmd.Codice))
        CodiciIgnoti = true;
    const qsizetype lung = cmd.Testo.size();
    bool latino = true;
    for (QChar c : cmd.Testo)
        if (c.unicode() > 0xFF) {
            // One character above 0xFF puts the whole text in two bytes per character.
            latino = false;
            break;
        }
    // At most: code (3), flags, six numbers (5 each), the text.
    const size_t massimo = 4 + 6 * 5 + static_cast<size_t>(lung) * (latino ? 1 : 2);
    // A chunk always keeps a byte for the zero that sends a reader to the next one.
    if (Usato + massimo + 1 > Pezzo) {
        // The room test kept this byte free; Decodifica takes the zero as the sign to go on in the
        // next chunk.
        if (!Pezzi.empty())
            Pezzi.back()[Usato] = 0;
        // A command too long for a normal chunk gets one of its own size.
        const size_t dim = std::max(Pezzo, massimo + 1);
        Pezzi.push_back(NuovoPezzo(dim));
        Usato = 0;
    }
    // Packs chunk number and byte offset in one value: chunk 1, offset 16 gives 0x100000010. The
    // history restarts from zero here, so decoding can begin at this command without knowing the
    // earlier ones.
    if (NrComandi % Passo == 0) {
        Indice.push_back((static_cast<std::uint64_t>(Pezzi.size() - 1) << 32) | Usato);
        Scritti.Azzera();
    }
    std::uint8_t *const inizio = Pezzi.back().get() + Usato;
    std::uint8_t *p = inizio;
    const std::uint8_t tipo = Tipo(cmd.Codice);
    std::int32_t v[5];
    Numeri(cmd, v);
    bool solo = false;   // repeats a command: nothing follows its code
    if (tipo == 0) {
        *p++ = Escape;
        *p++ = static_cast<std::uint8_t>(static_cast<std::uint16_t>(cmd.Codice) >> 8);
        *p++ = static_cast<std::uint8_t>(cmd.Codice & 0xFF);
    } else if (lung == 0 && std::memcmp(v, Scritti.n[tipo][0], sizeof v) == 0) {
        *p++ = tipo | ComeUltimo;
        // The history stays as it is, since its newest entry already equals this command;
        // Decodifica leaves it alone too.
        solo = true;
    } else if (lung == 0 && std::memcmp(v, Scritti.n[tipo][1], sizeof v) == 0) {
        *p++ = tipo | ComePenultimo;
        // The two entries change places, so commands alternating between two sets of numbers, such
        // as A, B, A, B, take one byte each once both are known.
        Ricorda(Scritti.n[tipo], v);
        solo = true;
    } else {
        *p++ = tipo;
    }
    if (!solo) {
        std::int32_t base[5] = {0, 0, 0, 0, 0};
        // Escaped codes have no row in the history, so their base stays zero and the differences
        // are the numbers themselves.
        if (tipo != 0)
            std::memcpy(base, Scritti.n[tipo][0], sizeof base);
        // The flags byte is reserved now and filled in at the end, when it is known which numbers
        // and what kind of text followed.
        std::uint8_t *const segni = p++;
        std::uint8_t flag = 0;
        for (int i = 0; i < 5; ++i)
            if (const std::int32_t d = Meno(v[i], base[i])) {
                flag |= std::uint8_t(1 << i);
                p = Scrivi(p, d);
            }
        if (lung > 0) {
            flag |= latino ? TestoLatino : TestoUtf16;
            // The length counts characters, not bytes; Decodifica doubles it for two-byte text.
            p = Scrivi(p, static_cast<std::int32_t>(lung));
            const QChar *c = cmd.Testo.constData();
            if (latino) {
                for (qsizetype i = 0; i < lung; ++i)
                    *p++ = static_cast<std::uint8_t>(c[i].unicode());
            } else {
                std::memcpy(p, c, static_cast<size_t>(lung) * 2);
                p += lung * 2;
            }
        }
        *segni = flag;
        if (tipo != 0)
            Ricorda(Scritti.n[tipo], v);
    }
    Usato += static_cast<size_t>(p - inizio);
    // NrComandi has not grown yet, so this is the index of the new-page command itself.
    if (cmd.Codice == PT_NEWPAGE)
        Pagine.push_back(NrComandi);
    ++NrComandi;
}

// Unpacks the command at pos and moves pos just past it. The result is right only if prec has seen
// the commands since the last indexed one, in order.
void clsStampante::Decodifica(std::uint64_t &pos, ComandoPrt &cmd, Precedenti &prec) const
{
    const std::uint8_t *base = Pezzi[static_cast<size_t>(pos >> 32)].get();
    const std::uint8_t *p = base + (pos & 0xFFFFFFFFu);
    if (*p == 0) {
        // Moves to offset 0 of the next chunk by raising the upper half and clearing the lower
        // one.
        pos = ((pos >> 32) + 1) << 32;
        base = Pezzi[static_cast<size_t>(pos >> 32)].get();
        p = base;
    }
    const std::uint8_t c = *p++;
    std::int32_t v[5] = {0, 0, 0, 0, 0};
    std::uint8_t tipo = 0;
    bool solo = false;
    if (c == Escape) {
        cmd.Codice = static_cast<std::int16_t>((p[0] << 8) | p[1]);
        p += 2;
    } else {
        tipo = c & 0x3F;
        // Undoes Tipo: 11 becomes 1001 and 18 becomes 1008.
        cmd.Codice = tipo <= 9 ? tipo : static_cast<std::int16_t>(tipo - 11 + 1001);
        if (c & ComeUltimo) {
            std::memcpy(v, prec.n[tipo][0], sizeof v);
            solo = true;
        } else if (c & ComePenultimo) {
            std::memcpy(v, prec.n[tipo][1], sizeof v);
            // Makes the same exchange as AddCmd; without it later differences would be added to
            // the wrong base.
            Ricorda(prec.n[tipo], v);
            solo = true;
        } else {
            std::memcpy(v, prec.n[tipo][0], sizeof v);
        }
    }
    std::uint8_t flag = 0;
    if (!solo) {
        flag = *p++;
        // Reads the differences in the order they were written, as nothing but the flag bits tells
        // which number each belongs to.
        for (int i = 0; i < 5; ++i)
            if (flag & (1 << i))
                v[i] = Piu(v[i], Leggi(p));
        if (tipo != 0)
            Ricorda(prec.n[tipo], v);
    }
    for (int i = 0; i < 4; ++i)
        cmd.Par[i] = v[i];
    cmd.Valore = v[4];
    if (flag & (TestoLatino | TestoUtf16)) {
        const std::int32_t lung = Leggi(p);
        if (flag & TestoLatino) {
            cmd.Testo = QString::fromLatin1(reinterpret_cast<const char *>(p), lung);
            p += lung;
        } else {
            cmd.Testo = QString(reinterpret_cast<const QChar *>(p), lung);
            p += static_cast<size_t>(lung) * 2;
        }
    } else {
        cmd.Testo.clear();
    }
    // Keeps the chunk number and replaces the offset, counted from the start of the chunk the
    // command was read in.
    pos = (pos & ~std::uint64_t(0xFFFFFFFFu)) | static_cast<std::uint64_t>(p - base);
}

bool clsStampante::GetCmd(std::int32_t index, ComandoPrt &cmd) const
{
    if (index < 0 || index >= NrComandi)
        return false;
    std::uint64_t pos;
    std::int32_t da;
    // Reading in sequence goes on from where the last read ended. A multiple of 256 takes the
    // other branch, because AddCmd cleared the history there.
    if (UltimoLetto >= 0 && index == UltimoLetto + 1 && index % Passo != 0) {
        pos = DopoUltimo;
        da = index;
    } else {
        // Any other read starts at its block: index 600 uses entry 2, which is command 512, and
        // decodes 88 commands before its own.
        pos = Indice[static_cast<size_t>(index / Passo)];
        da = index - index % Passo;
        Letti.Azzera();
    }
    // The commands passed over are decoded into cmd just to rebuild the history, then overwritten.
    // Although const, the method changes the shared reading state, so two threads must not call it
    // at once.
    for (; da < index; ++da)
        Decodifica(pos, cmd, Letti);
    Decodifica(pos, cmd, Letti);
    UltimoLetto = index;
    DopoUltimo = pos;
    return true;
}

// An index outside the list yields a ComandoPrt as its constructor leaves it.
ComandoPrt clsStampante::Cmd(std::int32_t index) const
{
    ComandoPrt c;
    GetCmd(index, c);
    return c;
}

bool clsStampante::ClosePrintProcedure()
{
    if (!Aperta_)
        return false;
    Svuota();
    Aperta_ = false;
    return true;
}

// Empties the list but leaves the job open, so recording can go on with the same margins.
std::int16_t clsStampante::EliminaStampa()
{
    Svuota();
    return 0;
}

// Fills in the index of each page's first command. A new-page command at 40 makes the next page
// start at 41, and a list without any still counts as one page.
int clsStampante::GetNrPagine(std::vector<std::int32_t> &Posizioni) const
{
    Posizioni.assign(1, 0);
    for (std::int32_t i : Pagine)
        Posizioni.push_back(i + 1);
    return static_cast<int>(Posizioni.size());
}

bool clsStampante::OpenPrintProcedure()
{
    // A job already open is refused and its commands are kept.
    if (Aperta_)
        return false;
    Svuota();
    // What earlier jobs measured on the printer is kept: the surface keeps it
    // by font and resolution, so another printer or resolution measures
    // afresh, and making a font's measures again (its glyph and kerning
    // tables) cost a small job a quarter of its time.
    const double larghezzaTwips = dev.ScaleWidthTwips();
    const double larghezzaMm = dev.ScaleWidthMm();
    Foglio.TwipsPerMm = static_cast<float>(larghezzaTwips / larghezzaMm);
    Foglio.TwipsPerPixelX = Intero(dev.TwipsPerPixelX());
    Foglio.TwipsPerPixelY = Intero(dev.TwipsPerPixelY());
    Foglio.AltezzaReale = Intero(dev.Height());
    Foglio.LarghezzaReale = Intero(dev.Width());
    // Starting margins of 15 mm on the four sides; at 1440 twips per inch that is 850 twips.
    const std::int32_t margine = Intero(larghezzaTwips / larghezzaMm * 15.0);
    Foglio.MargineSx = Foglio.MargineDx = Foglio.MargineAlto = Foglio.MargineBasso = margine;
    Foglio.AltezzaUtile = Foglio.AltezzaReale - Foglio.MargineAlto - Foglio.MargineBasso;
    Foglio.LarghezzaUtile = Foglio.LarghezzaReale - Foglio.MargineSx - Foglio.MargineDx;
    Aperta_ = true;
    return true;
}

std::int32_t clsStampante::AddX(std::int32_t x) const
{
    return Somma(x, Foglio.MargineSx);
}

std::int32_t clsStampante::AddY(std::int32_t y) const
{
    return Somma(y, Foglio.MargineAlto);
}

// Stores opposite corners with the margins included, while the measuring cursor stays relative to
// them. With a left margin of 850, a box at 100 that is 500 wide is stored as 950 to 1450 and
// leaves the cursor at 600.
void clsStampante::PrintBox(std::int32_t bLeft, std::int32_t bTop, std::int32_t bWidth, std::int32_t bHeight)
{
    ComandoPrt c;
    c.Codice = PT_BOX;
    c.Par[0] = AddX(bLeft);
    c.Par[1] = AddY(bTop);
    c.Par[2] = Somma(c.Par[0], bWidth);
    c.Par[3] = Somma(c.Par[1], bHeight);
    AddCmd(c);
    dev.SetCurrentX(static_cast<double>(bLeft) + bWidth);
    dev.SetCurrentY(static_cast<double>(bTop) + bHeight);
}

void clsStampante::PrintBoxFilled(std::int32_t bLeft, std::int32_t bTop, std::int32_t bWidth,
                                  std::int32_t bHeight, std::int32_t color)
{
    ComandoPrt c;
    c.Codice = PT_BOXFILL;
    c.Par[0] = AddX(bLeft);
    c.Par[1] = AddY(bTop);
    c.Par[2] = Somma(c.Par[0], bWidth);
    c.Par[3] = Somma(c.Par[1], bHeight);
    c.Valore = color;
    AddCmd(c);
    dev.SetCurrentX(static_cast<double>(bLeft) + bWidth);
    dev.SetCurrentY(static_cast<double>(bTop) + bHeight);
}

void clsStampante::PrintCircle(std::int32_t bLeft, std::int32_t bTop, std::int32_t bRadius)
{
    ComandoPrt c;
    c.Codice = PT_CIRCLE;
    c.Par[0] = AddX(bLeft);
    c.Par[1] = AddY(bTop);
    // The radius is a length, so no margin is added to it.
    c.Par[2] = bRadius;
    AddCmd(c);
}

void clsStampante::PrintCurrentX(std::int32_t XVal)
{
    // A cursor already in place records nothing, which keeps the list short when a caller repeats
    // a position.
    if (dev.CurrentX() == XVal)
        return;
    ComandoPrt c;
    c.Codice = PT_SET_X;
    c.Par[0] = AddX(XVal);
    AddCmd(c);
    dev.SetCurrentX(XVal);
}

void clsStampante::PrintCurrentY(std::int32_t YVal)
{
    if (dev.CurrentY() == YVal)
        return;
    ComandoPrt c;
    c.Codice = PT_SET_Y;
    c.Par[0] = AddY(YVal);
    AddCmd(c);
    dev.SetCurrentY(YVal);
}

void clsStampante::PrintDrawStyle(std::int16_t Stile)
{
    ComandoPrt c;
    c.Codice = PT_DRAWSTYLE;
    c.Par[0] = Stile;
    AddCmd(c);
    dev.SetDrawStyle(Stile);
}

void clsStampante::PrintDrawWidth(std::int16_t H)
{
    ComandoPrt c;
    c.Codice = PT_DRAWWIDTH;
    c.Par[0] = H;
    c.Par[1] = 0;
    AddCmd(c);
    dev.SetDrawWidth(H);
}

void clsStampante::PrintDrawWidthTwips(std::int32_t H)
{
    const double tpp = dev.TwipsPerPixelY();
    std::int32_t w = Intero(H / tpp);
    // A thin line must not vanish: 5 twips at 12 twips per pixel round to 0 and become 1.
    if (w < 1)
        w = 1;
    ComandoPrt c;
    c.Codice = PT_DRAWWIDTH;
    c.Par[0] = w;
    c.Par[1] = Intero(tpp);
    AddCmd(c);
    dev.SetDrawWidth(w);
}

void clsStampante::PrintFontAttr(std::int16_t FontBold, std::int16_t FontItalic)
{
    ComandoPrt c;
    c.Codice = PT_FONTATTR;
    c.Par[0] = FontBold;
    c.Par[1] = FontItalic;
    AddCmd(c);
    dev.SetFontBold(FontBold != 0);
    dev.SetFontItalic(FontItalic != 0);
}

std::int16_t clsStampante::PrintFontName(const QString &pFontName)
{
    ComandoPrt c;
    c.Codice = PT_FONTNAME;
    c.Testo = pFontName;
    AddCmd(c);
    // The name is recorded even if the measuring printer refuses it; the result, -1 or 0, tells
    // the caller which happened.
    return dev.SetFontName(pFontName) ? -1 : 0;
}

void clsStampante::ImpostaDimensione(double punti)
{
    ImpostaDimensioneSu(dev, punti);
}

void clsStampante::PrintFontSize(float pSize)
{
    ComandoPrt c;
    c.Codice = PT_FONTSIZE;
    // Sizes travel as hundredths of a point, 9.75 as 975, and the replays divide by 100.
    c.Par[0] = Intero(static_cast<double>(pSize) * 100.0);
    AddCmd(c);
    ImpostaDimensione(pSize);
}

void clsStampante::PrintLine(std::int32_t bLeft0, std::int32_t bTop0, std::int32_t bLeft1, std::int32_t bTop1)
{
    ComandoPrt c;
    c.Codice = PT_LINE;
    c.Par[0] = AddX(bLeft0);
    c.Par[1] = AddY(bTop0);
    c.Par[2] = AddX(bLeft1);
    c.Par[3] = AddY(bTop1);
    AddCmd(c);
    dev.SetCurrentX(bLeft1);
    dev.SetCurrentY(bTop1);
}

void clsStampante::PrintLineaDiMezzo()
{
    ComandoPrt c;
    c.Codice = PT_LINE;
    // Uses the whole sheet's height and adds no margins, unlike PrintLine.
    c.Par[1] = c.Par[3] = Intero(Foglio.AltezzaReale / 2.0);
    c.Par[2] = Intero(5.0 * Foglio.TwipsPerMm);
    AddCmd(c);
    dev.SetCurrentX(0);
    dev.SetCurrentY(Foglio.AltezzaUtile / 2.0);
}

void clsStampante::PrintMarginiImposta(float Sx, float Dx, float Alto, float Basso)
{
    const double t = Foglio.TwipsPerMm;
    // The conversions that can overflow come before the first assignment, so an error leaves the
    // old margins whole.
    const std::int32_t sx = Intero(Sx * t), dx = Intero(Dx * t), alto = Intero(Alto * t), basso = Intero(Basso * t);
    const std::int32_t altezza = Intero(dev.Height()), larghezza = Intero(dev.Width());
    Foglio.MargineSx = sx;
    Foglio.MargineDx = dx;
    Foglio.MargineAlto = alto;
    Foglio.MargineBasso = basso;
    Foglio.AltezzaUtile = altezza - alto - basso;
    Foglio.LarghezzaUtile = larghezza - sx - dx;
    ComandoPrt c;
    c.Codice = PT_MARGINI;
    c.Par[0] = sx;
    c.Par[1] = dx;
    c.Par[2] = alto;
    c.Par[3] = basso;
    AddCmd(c);
}

void clsStampante::PrintNewPage()
{
    ComandoPrt c;
    c.Codice = PT_NEWPAGE;
    AddCmd(c);
    // The preview starts replaying right after a new-page command and sees nothing earlier, so pen
    // and font are recorded again for the page to stand alone.
    PrintDrawStyle(Int16(dev.DrawStyle()));
    PrintDrawWidth(Int16(dev.DrawWidth()));
    PrintFontAttr(FlagPrt(dev.FontBold()), FlagPrt(dev.FontItalic()));
    PrintFontName(dev.FontName());
    PrintFontSize(static_cast<float>(QuattroDecimali(dev.FontSize())));
}

bool clsStampante::PrintNuovaLinea()
{
    ComandoPrt c;
    c.Codice = PT_NEWLINE;
    AddCmd(c);
    // The height comes from a fixed sample, not from the text printed; the replay measures the
    // same sample.
    const double y = dev.CurrentY() + dev.TextHeight(QStringLiteral("Mg"));
    dev.SetCurrentY(y);
    dev.SetCurrentX(0);
    return y > static_cast<double>(Foglio.AltezzaUtile) + Foglio.MargineAlto;
}

void clsStampante::PrintPrint(const QVariant &PrintVar)
{
    ComandoPrt c;
    c.Codice = PT_PRINT;
    c.Testo = PrintVar.toString();
    AddCmd(c);
    // The width is that of the current font, so the font must be set before printing.
    dev.SetCurrentX(dev.CurrentX() + dev.TextWidth(c.Testo));
}

void clsStampante::PrintPrintAttr(std::int32_t XVal, std::int32_t YVal, float FNewSize, std::int16_t Italico,
                                  std::int16_t Grassetto, const QVariant &Testo)
{
    ComandoPrt c;
    c.Codice = PT_PRINT_ATTR;
    c.Par[0] = AddX(XVal);
    c.Par[1] = AddY(YVal);
    // Bold goes before italic here, the reverse of the parameters; the replay reads them in this
    // order.
    c.Par[2] = Grassetto;
    c.Par[3] = Italico;
    // -1 means the size does not change, since the replay applies values above zero.
    c.Valore = FNewSize > 0 ? Intero(static_cast<double>(FNewSize) * 100.0) : -1;
    c.Testo = Testo.toString();
    AddCmd(c);
    if (FNewSize > 0)
        ImpostaDimensione(FNewSize);
    dev.SetFontBold(Grassetto != 0);
    dev.SetFontItalic(Italico != 0);
    dev.SetCurrentX(dev.CurrentX() + dev.TextWidth(c.Testo));
    dev.SetCurrentY(YVal);
}

std::int32_t clsStampante::PrintGetCurrentX()
{
    return Intero(dev.CurrentX());
}

std::int32_t clsStampante::PrintGetCurrentY()
{
    return Intero(dev.CurrentY());
}

void clsStampante::PrintGetDimFoglio(std::int32_t &L, std::int32_t &H) const
{
    L = Foglio.LarghezzaUtile;
    H = Foglio.AltezzaUtile;
}

QString clsStampante::PrintGetFontName()
{
    return dev.FontName();
}

float clsStampante::PrintGetFontSize()
{
    // Cuts to one decimal, which hides the 0.01 added when setting: 9.01 reads as 9. Rounding to
    // four decimals first keeps 11.99999 from reading as 11.9.
    return static_cast<float>(std::floor(QuattroDecimali(dev.FontSize()) * 10.0) / 10.0);
}

float clsStampante::PrintGetHText(const QString &s)
{
    return static_cast<float>(dev.TextHeight(s));
}

float clsStampante::PrintGetLenText(const QString &s)
{
    return static_cast<float>(dev.TextWidth(s));
}

float clsStampante::PrintMillimetriToX(float Millimetri)
{
    // Asks the device for the ratio at each call and does not use the one saved when the job was
    // opened.
    return static_cast<float>(dev.ScaleWidthTwips() / dev.ScaleWidthMm() * Millimetri);
}

float clsStampante::PrintMillimetriToY(float Millimetri)
{
    return static_cast<float>(dev.ScaleHeightTwips() / dev.ScaleHeightMm() * Millimetri);
}

} // namespace gridpress
