// Kept apart from every file that includes JUCE or GoogleTest: Xlib's header
// defines macros (None, Bool, Status) that collide with their names.
#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void ignoreXErrors()
{
    XSetErrorHandler (ignoreXError);
}
