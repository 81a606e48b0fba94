// What tdctl can see of the manager without asking it anything: whether a window of its class
// exists. Looking does not send the manager a message, so it cannot hang on a manager that
// takes none.
#pragma once

namespace tdctl {

bool ManagerWindowExists();

}  // namespace tdctl
