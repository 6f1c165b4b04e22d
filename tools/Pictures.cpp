// The picture commands: an SVG drawing of one vessel and an HTML page of the whole world.
#include "tools/Commands.h"
#include "tools/Draw.h"
#include "tools/Report.h"

namespace hsim {

void Session::CmdDraw(Args& a, Lines& out) {
    DrawCommand(world, a.RestWords(), out);
}

void Session::CmdReport(Args& a, Lines& out) {
    ReportCommand(world, a.RestWords(), out);
}

}  // namespace hsim
