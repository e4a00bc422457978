/*
 * Turns failed runtime operations into a thrown Error holding a numeric code and an Italian
 * message, and supplies the arithmetic that detects those failures. The integer operations compute
 * in 64 bits and, where a result may not fit, narrow through ToInteger or ToLong, which raise
 * overflow instead of wrapping. The floating ones test their operands first and their result
 * afterwards. Raise does not return, so the code after a check may rely on the condition tested.
 */
#include "platform/vb/vb.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace vb {

Error::Error(int number, const QString &description, const QString &source)
    : std::runtime_error(description.toStdString()), number_(number), description_(description),
      source_(source)
{
}

QString ErrorText(int number)
{
    switch (number) {
    case errInvalidProcedureCall: return QStringLiteral("Chiamata di routine o argomento non validi");
    case errOverflow: return QStringLiteral("Overflow");
    case errOutOfMemory: return QStringLiteral("Memoria esaurita");
    case errSubscriptOutOfRange: return QStringLiteral("Indice non incluso nell'intervallo");
    case errDivisionByZero: return QStringLiteral("Divisione per zero");
    case errTypeMismatch: return QStringLiteral("Tipo non corrispondente");
    case errBadFileName: return QStringLiteral("Nome o numero di file non valido");
    case errFileNotFound: return QStringLiteral("Impossibile trovare il file");
    case errFileAlreadyOpen: return QStringLiteral("File già aperto");
    case errFileAlreadyExists: return QStringLiteral("File già esistente");
    case errDiskFull: return QStringLiteral("Disco pieno");
    case errPermissionDenied: return QStringLiteral("Autorizzazione negata");
    case errPathFileAccess: return QStringLiteral("Errore di accesso al percorso/file");
    case errPathNotFound: return QStringLiteral("Impossibile trovare il percorso");
    case errInvalidUseOfNull: return QStringLiteral("Utilizzo non valido di Null");
    case errObjectRequired: return QStringLiteral("Necessario oggetto");
    case errUserCancel: return QStringLiteral("È stato scelto Annulla.");
    default: return QStringLiteral("Errore definito dall'applicazione o dall'oggetto");
    }
}

void Raise(int number)
{
    throw Error(number, ErrorText(number));
}

void Raise(int number, const QString &description, const QString &source)
{
    throw Error(number, description, source);
}

// IEEE arithmetic yields infinity or NaN silently; here either one becomes an overflow error.
double Checked(double v)
{
    if (!std::isfinite(v))
        Raise(errOverflow);
    return v;
}

double Div(double a, double b)
{
    // Tested before the zero check, so that NaN / 0 reports overflow and not division by zero.
    if (std::isnan(a) || std::isnan(b))
        Raise(errOverflow);
    // 0 / 0 raises overflow, 5 / 0 division by zero.
    if (b == 0.0)
        Raise(a == 0.0 ? errOverflow : errDivisionByZero);
    return Checked(a / b);
}

float ToSingle(double v)
{
    // The range is tested in double, since converting a double beyond float's range is undefined
    // behaviour.
    if (!std::isfinite(v) || std::fabs(v) > double(FLT_MAX))
        Raise(errOverflow);
    return float(v);
}

float DivSng(float a, float b)
{
    if (std::isnan(a) || std::isnan(b))
        Raise(errOverflow);
    if (b == 0.0f)
        Raise(a == 0.0f ? errOverflow : errDivisionByZero);
    // Divides in double, so a quotient too large for float reaches ToSingle still finite and is
    // refused there.
    return ToSingle(double(a) / double(b));
}

int16_t ToInteger(int64_t v)
{
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
        Raise(errOverflow);
    return int16_t(v);
}

int32_t ToLong(int64_t v)
{
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        Raise(errOverflow);
    return int32_t(v);
}

int32_t IDiv(int32_t a, int32_t b)
{
    if (b == 0)
        Raise(errDivisionByZero);
    // Truncates toward zero: -7 by 2 gives -3. In 64 bits -2147483648 by -1 is 2147483648, which
    // ToLong then refuses.
    return ToLong(int64_t(a) / int64_t(b));
}

int32_t Mod(int32_t a, int32_t b)
{
    if (b == 0)
        Raise(errDivisionByZero);
    // The remainder takes the sign of a: -7 by 3 gives -1. Widening makes -2147483648 by -1 a
    // defined 0.
    return int32_t(int64_t(a) % int64_t(b));
}

// The sum exists in 64 bits before it is judged: 32767 + 1 becomes 32768 and raises overflow.
int16_t AddI(int16_t a, int16_t b) { return ToInteger(int64_t(a) + b); }
int16_t SubI(int16_t a, int16_t b) { return ToInteger(int64_t(a) - b); }
int16_t MulI(int16_t a, int16_t b) { return ToInteger(int64_t(a) * b); }
int32_t AddL(int32_t a, int32_t b) { return ToLong(int64_t(a) + b); }
int32_t SubL(int32_t a, int32_t b) { return ToLong(int64_t(a) - b); }
int32_t MulL(int32_t a, int32_t b) { return ToLong(int64_t(a) * b); }

} // namespace vb
