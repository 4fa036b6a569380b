#pragma once
// What the Printer needs of the page it prints on: a QPrinter, made by the print module
// (platform/runtime/modules.h), so that PrintSupport is loaded with the first printout and
// not with the program.

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

class QPaintDevice;

namespace plat {

class PrintDevice {
public:
    virtual ~PrintDevice() = default;
    virtual QPaintDevice *paintDevice() = 0;
    virtual bool isPdf() const = 0;
    virtual void setOutputFile(const QString &path) = 0;
    virtual QPageLayout pageLayout() const = 0;
    virtual int resolution() const = 0; // dots per inch
    virtual bool newPage() = 0;
    virtual void abort() = 0;
};

// The page of a PDF printout: A4 with the quarter-inch margins of an ordinary printer.
inline QPageLayout pdfPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(6.35, 6.35, 6.35, 6.35),
                       QPageLayout::Millimeter);
}

} // namespace plat

// The print module's entries: whether the system has a default printer, and a new device
// for the next document (a PDF file at `dpi` on pdfPageLayout(), else the default printer).
extern "C" bool kronavHasDefaultPrinter();
extern "C" plat::PrintDevice *kronavMakePrintDevice(bool pdf, int dpi);
