#pragma once
// The program's pictures, drawn: the window icon (16 colours), the F1 HELP
// picture (124 x 80) and the About artwork (300 x 214), both reduced to 256
// colours. The PNGs in resources/ are these drawings at one device pixel per
// pixel (resources/drawpictures.cpp writes them); on a screen with more
// device pixels per pixel the windows draw them anew at that ratio.
//
// Only QtGui is used here, so the drawing program links without widgets.

#include <QImage>

namespace pictures {

// The icon at `pixels` x `pixels` (16 and smaller: the simpler tally).
QImage icon(int pixels);
// The pictures at a device pixel ratio: size x dpr device pixels, with the
// ratio set on the image.
QImage f1Help(qreal dpr = 1.0);
QImage about(qreal dpr = 1.0);

} // namespace pictures
