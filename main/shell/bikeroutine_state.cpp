/*
 * Defines the one copy of each global that the main program's windows share, with the counts at
 * zero, the flag false and the pointers, texts and lists empty. The only code here closes one of
 * the shared recordsets.
 */
#include "main/shell/bikeroutine_state.h"

namespace bikeroutine {

std::shared_ptr<dao::Database> DbBike;
std::shared_ptr<dao::Recordset> rsAtleti;
std::shared_ptr<dao::Recordset> rsSalite;
std::shared_ptr<dao::Recordset> rsPercorsi;
std::shared_ptr<dao::Recordset> rsTempiSalita;
std::shared_ptr<dao::Recordset> rsTempiAll;
std::shared_ptr<dao::Recordset> rsRiepilogo;
std::shared_ptr<dao::Recordset> rsStat;

void CloseRecordset(std::shared_ptr<dao::Recordset> &rs)
{
    // Close runs explicitly because the pointer is shared: emptying this variable alone would
    // leave the recordset open while another holder keeps it.
    if (rs) {
        rs->Close();
        rs.reset();
    }
}

QString IniFile;
QString UserPassword;
QString ActiveDataForm;
QString CurrentSQL;
QString StatSelect;
QString StatSQL;
int16_t LastKeyCode = 0;
bool AltimetriaOpen = false;

QString GraphTitle;
QString GraphKind;
int32_t GraphCount = 0;
std::vector<GraphPoint> GraphData;

QString AltiTitle;
QString AltiTempo;
QString AltiVelMedia;
QString AltiLunghezza;
QString AltiVam;
QString AltiPendMedia;
int16_t DislEffettivo = 0;
float KmSalita = 0;
std::vector<AltiSample> AltiSamples;
float DistArrivo = 0;
int16_t HBase = 0;
int16_t HRange = 0;

} // namespace bikeroutine
