/*
 * Turns a print command's numeric code into its name through two tables, one for each range of
 * codes.
 */
#include "gridpress/ComandoPrt.h"

QString NomeComando(int codice)
{
    static const char *const primi[] = {"PT_BOX", "PT_BOXFILL", "PT_CIRCLE", "PT_DRAWSTYLE",
                                        "PT_DRAWWIDTH", "PT_FONTATTR", "PT_LINE", "PT_MARGINI"};
    static const char *const secondi[] = {"PT_SET_X", "PT_SET_Y", "PT_NEWPAGE", "PT_NEWLINE",
                                          "PT_FONTNAME", "PT_FONTSIZE", "PT_PRINT", "PT_PRINT_ATTR"};
    if (codice >= 1000) {
        // The second table starts at 1001, so 1003 reads index 2, PT_NEWPAGE, and 1000 gets the
        // empty text.
        if (codice >= 1001 && codice <= 1008)
            return QString::fromLatin1(secondi[codice - 1001]);
    } else if (codice >= 2 && codice <= 9) {
        return QString::fromLatin1(primi[codice - 2]);
    }
    return QString();
}
