#pragma once
// Objects of the library alive in the process (controls and property pages):
// the library may be unloaded only when none is left.
#include <QImage>

namespace gridpress {

class IstanzaViva
{
public:
    IstanzaViva();
    ~IstanzaViva();
    IstanzaViva(const IstanzaViva &) = delete;
    IstanzaViva &operator=(const IstanzaViva &) = delete;
};

int IstanzeVive();

// A bitmap resource of the library by its number (30000: the toolbox bitmap,
// 16 x 15 in 24-bit colour); a null image for a number it does not carry.
QImage RisorsaBitmap(int id);

} // namespace gridpress
