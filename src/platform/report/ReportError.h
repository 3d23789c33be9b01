#pragma once

#include "platform/db/Values.h"

namespace report {

// A report that cannot be printed as designed (a field that its data set lacks, bands that leave
// no room on the page, an output file that cannot be written).
class ReportError : public db::Error {
public:
    using db::Error::Error;
};

}  // namespace report
