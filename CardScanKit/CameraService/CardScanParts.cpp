/*
 * Finds the text recognition helper and the camera plug-in on disk, preferring the installed copy
 * to the path compiled in by the build. The plug-in is loaded once, and the resulting factory, or
 * its absence, is remembered for later calls that ask for a camera source.
 */
#include "CardScanKit/CameraService/CardScanParts.h"

#include "TessaryCore/base/InstallLayout.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QPluginLoader>

namespace tessary::CardScanParts {

namespace {

// Beside the application in a build tree, in the installed helpers' or plug-ins' folder otherwise.
QString installedHelper(const QString& name)
{
    // The install layout is consulted only once an application object exists; before that the part
    // counts as not installed.
    if (!QCoreApplication::instance())
        return {};
    const QString path = InstallLayout::helper(name);
    return QFileInfo(path).isFile() ? path : QString();
}

QString installedPlugin(const QString& relative)
{
    if (!QCoreApplication::instance())
        return {};
    const QString path = InstallLayout::pluginFolder() + u'/' + relative;
    return QFileInfo(path).isFile() ? path : QString();
}

} // namespace

QString recognizerProgram()
{
    const QString beside = installedHelper(QStringLiteral("cardscan-ocr"));
    if (!beside.isEmpty())
        return beside;
#ifdef CARDSCAN_BUILT_OCR
    return QStringLiteral(CARDSCAN_BUILT_OCR);
#else
    // A bare name leaves the search to the PATH when the program is started.
    return QStringLiteral("cardscan-ocr");
#endif
}

CameraSourceFactory* cameraFactory()
{
    // Main thread only, like the scanner.
    static CameraSourceFactory* factory = []() -> CameraSourceFactory* {
        QString library = installedPlugin(QStringLiteral("CardScanCamera.bundle/libCardScanCamera.so"));
#ifdef CARDSCAN_BUILT_CAMERA
        if (library.isEmpty() && QFileInfo(QStringLiteral(CARDSCAN_BUILT_CAMERA)).isFile())
            library = QStringLiteral(CARDSCAN_BUILT_CAMERA);
#endif
        if (library.isEmpty()) {
            qWarning().noquote() << QStringLiteral("[CardScan] The camera part is not installed.");
            return nullptr;
        }
        // Never unloaded: the camera's code stays mapped for the life of the process.
        static QPluginLoader* loader = new QPluginLoader(library);
        // The cast yields null both when the library does not load and when its object does not
        // implement this interface version.
        auto* made = qobject_cast<CameraSourceFactory*>(loader->instance());
        if (!made)
            qWarning().noquote()
                << QStringLiteral("[CardScan] The camera part could not be loaded: %1").arg(loader->errorString());
        return made;
    }();
    return factory;
}

std::unique_ptr<CameraSource> makeCameraSource()
{
    CameraSourceFactory* factory = cameraFactory();
    if (!factory)
        return nullptr;
    // The variable is read on every call, so a changed value applies to the next source although
    // the factory stays the same.
    return factory->makeSource(qEnvironmentVariable(cameraVariable));
}

} // namespace tessary::CardScanParts
