#include "tools/kestrova-export/ExportOptions.h"

#include <QRegularExpression>

QString ExportOptions::usage()
{
    return QStringLiteral("usage: kestrova-export [--folders] [--format FMT] [--size WxH] INPUT -o OUTPUT\n"
                          "       kestrova-export [--folders] --summary INPUT\n"
                          "formats: jpg png gif pcx vml pdf eps svg (pictures), txt csv xml tee (data)\n");
}

std::optional<ExportOptions> ExportOptions::parse(const QStringList &arguments, QString &error)
{
    ExportOptions options;
    bool sizeGiven = false;
    // arguments[0] is the program.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const auto value = [&](const QString &option) -> std::optional<QString> {
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("%1 needs a value.").arg(option);
                return std::nullopt;
            }
            return arguments[++i];
        };
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.help = true;
            return options;
        }
        if (argument == QLatin1String("--folders")) {
            options.folders = true;
        } else if (argument == QLatin1String("--summary")) {
            options.summary = true;
        } else if (argument == QLatin1String("--format")) {
            const std::optional<QString> format = value(argument);
            if (!format)
                return std::nullopt;
            options.format = *format;
        } else if (argument == QLatin1String("--size")) {
            const std::optional<QString> size = value(argument);
            if (!size)
                return std::nullopt;
            static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
            const QRegularExpressionMatch match = pattern.match(*size);
            if (!match.hasMatch() || match.captured(1).toInt() < 1 || match.captured(2).toInt() < 1) {
                error = QStringLiteral("The size \"%1\" is not WIDTHxHEIGHT in pixels, such as 1024x640.").arg(*size);
                return std::nullopt;
            }
            options.size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
            sizeGiven = true;
        } else if (argument == QLatin1String("-o") || argument == QLatin1String("--output")) {
            const std::optional<QString> output = value(argument);
            if (!output)
                return std::nullopt;
            options.output = *output;
        } else if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            error = QStringLiteral("Unknown option %1.").arg(argument);
            return std::nullopt;
        } else if (options.input.isEmpty()) {
            options.input = argument;
        } else {
            error = QStringLiteral("Only one input file can be given (%1).").arg(argument);
            return std::nullopt;
        }
    }
    if (options.input.isEmpty()) {
        error = QStringLiteral("No input file given.");
        return std::nullopt;
    }
    if (options.summary && (!options.output.isEmpty() || !options.format.isEmpty() || sizeGiven)) {
        error = QStringLiteral("--summary writes no file: -o, --format and --size do not go with it.");
        return std::nullopt;
    }
    if (!options.summary && options.output.isEmpty()) {
        error = QStringLiteral("No output file given (-o OUTPUT).");
        return std::nullopt;
    }
    return options;
}
