// Where the user guide (docs/guia, Spanish HTML) is: the help that F1 opens
// when no SAGA.chm is beside the program.
#pragma once

#include <QString>

namespace lantrevo {

// index.html of the guide: in share/lantrevo/guia next to the directory of
// the program (an installed prefix, and the build tree, which gets a copy),
// else where the build would install it. Empty when it is in neither.
QString findUserGuide();

}  // namespace lantrevo
