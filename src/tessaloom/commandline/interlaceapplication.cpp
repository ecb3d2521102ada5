/*
 * Sets the organization, application name, domain and version that Qt keeps process-wide, for
 * instance for settings paths.
 */
#include "tessaloom/commandline/interlaceapplication.h"

InterlaceApplication::InterlaceApplication(int& argc, char** argv)
    : QCoreApplication(argc, argv) {
    setOrganizationName("Marrowfield");
    setApplicationName("Tessaloom");
    setOrganizationDomain("marrowfield.example");
    setApplicationVersion(TESSALOOM_VERSION_TEXT);
}
