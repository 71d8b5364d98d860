/*
 * Assembles the command-line help and version texts. The synopsis is a fixed string. The full
 * usage puts the synopsis first, then the command descriptions, then the option sections generated
 * from the option table, and finally notes on the number format, the replay file format, exit
 * codes and examples. The version text joins the program name with programVersion().
 */
#include "cli/cli_usage.h"

#include "cli/cli_option_table.h"
#include "commands/program_version.h"

namespace {

// The sections of the help that describe the options, from the option table.
QString cliOptionHelp() {
    QString source;
    QString parameters;
    // Each option's help goes into the source section or the parameters section depending on its
    // section field, so any row not marked Source lands among the parameters. The table's order is
    // kept, and help strings are joined as they stand, so each row must carry its own indentation
    // and final newline.
    for (const CliOption &option : cliOptionTable())
        (option.section == CliHelpSection::Source ? source : parameters) += option.help;
    // The source heading comes first, before the parameter heading, matching the synopsis, in
    // which exactly one of --device, --simulate and --replay leads every reading command.
    return QStringLiteral("\nИсточник (ровно один):\n") + source +
           QStringLiteral("\nПараметры:\n") + parameters;
}

} // namespace

QString cliSynopsis() {
    // Lines that continue a form are indented to align under the first option, and every line ends
    // in a newline, so the text can be printed or prefixed without further formatting.
    return QStringLiteral(
        "Использование:\n"
        "  zuvgaz-cli (--device ИМЯ | --simulate | --replay ФАЙЛ) main [--record ФАЙЛ] [--tsv]\n"
        "             [--log] [--fast] [--history АДРЕС]\n"
        "  zuvgaz-cli (--device ИМЯ | --simulate | --replay ФАЙЛ) (events | measurements)\n"
        "             [--csv ФАЙЛ] [--record ФАЙЛ] [--tsv] [--log] [--fast]\n"
        "             [--history АДРЕС]\n"
        "  zuvgaz-cli (--device ИМЯ | --simulate | --replay ФАЙЛ) all (--xlsx ФАЙЛ | --pdf ФАЙЛ)\n"
        "             [--fio ТЕКСТ] [--position ТЕКСТ] [--department ТЕКСТ] [--name ТЕКСТ]\n"
        "             [--record ФАЙЛ] [--tsv] [--log] [--fast]\n"
        "             [--history АДРЕС]\n"
        "  zuvgaz-cli (--device ИМЯ | --simulate | --replay ФАЙЛ) --history АДРЕС all\n"
        "             [--record ФАЙЛ] [--tsv] [--log] [--fast]\n"
        "  zuvgaz-cli [--simulate] scan [--log]\n"
        "  zuvgaz-cli --history АДРЕС history init\n"
        "  zuvgaz-cli --history АДРЕС history import ФАЙЛ...\n"
        "  zuvgaz-cli --history АДРЕС history devices [--tsv]\n"
        "  zuvgaz-cli --history АДРЕС history downloads --device ИДЕНТИФИКАТОР [--tsv]\n"
        "  zuvgaz-cli --history АДРЕС history (events | measurements | exposure)\n"
        "             --device ИДЕНТИФИКАТОР [--from ГГГГ-ММ-ДД] [--to ГГГГ-ММ-ДД]\n"
        "             [--tsv]\n"
        "  zuvgaz-cli --history АДРЕС history (alarms | overdue-use)\n"
        "             [--device ИДЕНТИФИКАТОР] [--from ГГГГ-ММ-ДД] [--to ГГГГ-ММ-ДД]\n"
        "             [--tsv]\n"
        "  zuvgaz-cli --history АДРЕС history due [--within ДНЕЙ] [--tsv]\n"
        "  zuvgaz-cli --history АДРЕС history export --device ИДЕНТИФИКАТОР\n"
        "             [--from ГГГГ-ММ-ДД] [--to ГГГГ-ММ-ДД] (--xlsx ФАЙЛ | --pdf ФАЙЛ)\n"
        "             [--fio ТЕКСТ] [--position ТЕКСТ] [--department ТЕКСТ]\n");
}

QString cliUsage() {
    // The fixed text is split around cliOptionHelp() so that the option sections stay generated
    // from the table, while the commands, the replay format, the exit codes and the examples are
    // written out here. The replay format section describes each line as a request name followed
    // by hex bytes; "|" separates notifications, "!" marks a notification with an error, and
    // "none" means no answer.
    return cliSynopsis() +
           QStringLiteral(
               "\n"
               "Считывает данные газоанализатора ЗУВ-ЖЛ и печатает их таблицами.\n"
               "\n"
               "Команды:\n"
               "  main            основные данные: таблицы прибора (OsnPribor) и каналов "
               "(OsnData)\n"
               "  events          архив событий (AlarmTable)\n"
               "  measurements    архив измерений (ArhivData)\n"
               "  all             всё по очереди (основные данные, события, измерения, с паузами,\n"
               "                  которые нужны прибору), затем книга Excel или отчёт PDF;\n"
               "                  печатает все четыре таблицы\n"
               "  scan            поиск по Bluetooth (2 с): имена найденных газоанализаторов,\n"
               "                  по одному в строке\n"
               "  history init    создать в истории таблицы или обновить их до версии программы\n"
               "  history import ФАЙЛ...\n"
               "                  сохранить в историю записи обмена (--record или программы)\n"
               "                  и несохранённые загрузки: файл с заголовком (строки #=) —\n"
               "                  как загрузка была считана (время, команда, итог, имя и адрес\n"
               "                  Bluetooth), без заголовка — так же, как --replay ФАЙЛ all\n"
               "                  --history АДРЕС\n"
               "  history devices газоанализаторы в истории\n"
               "  history downloads --device ИДЕНТИФИКАТОР\n"
               "                  загрузки газоанализатора: когда, чем и как закончились\n"
               "  history events --device ИДЕНТИФИКАТОР, history measurements --device ...\n"
               "                  сохранённые события или измерения газоанализатора в том же\n"
               "                  виде, что у events и measurements, от старых к новым\n"
               "  history exposure --device ИДЕНТИФИКАТОР\n"
               "                  воздействие газа по сменам и каналам, рассчитанное по\n"
               "                  архивам событий и измерений: TWA (сумма за смену, делённая\n"
               "                  на 8 часов) и наибольшее среднее за 15 минут (STEL) против\n"
               "                  пределов из основных данных; после таблицы — способ\n"
               "                  расчёта и что не учтено (с --tsv — в stderr)\n"
               "  history alarms  тревоги (Порог 1, Порог 2, STEL, TWA, вне диапазона, SOS,\n"
               "                  неподвижность) по газоанализаторам и газам, с первой и\n"
               "                  последней; с --device — одного газоанализатора; затем\n"
               "                  каждая тревога с порогом, пиком показаний канала и\n"
               "                  временем не ниже порога по архиву измерений («нет\n"
               "                  измерений», если он не охватывает момент тревоги) и\n"
               "                  способ расчёта (с --tsv — в stderr)\n"
               "  history overdue-use\n"
               "                  использование с просроченной калибровкой: для каждого\n"
               "                  газоанализатора и включённого канала периоды подряд идущих\n"
               "                  дней после срока калибровки (как в history due, с учётом\n"
               "                  продления и замены сенсора), в которые были записаны события\n"
               "                  или измерения, с первой и последней записью и числом тревог;\n"
               "                  затем способ определения (с --tsv — в stderr); если таких\n"
               "                  дней нет — строка об этом\n"
               "  history due     сроки калибровки сенсоров всех газоанализаторов по последним\n"
               "                  основным данным каждого, ближайшие первыми; просроченные\n"
               "                  отмечены словом «просрочена»; срок сенсора, у которого\n"
               "                  0 дней, — по прежней загрузке того же сенсора или\n"
               "                  «не позднее» первой загрузки, где их стало 0\n"
               "  history export --device ИДЕНТИФИКАТОР (--xlsx ФАЙЛ | --pdf ФАЙЛ)\n"
               "                  книга Excel или отчёт PDF, как у all, по истории\n"
               "                  газоанализатора: таблицы прибора и каналов по последней\n"
               "                  загрузке в пределах дат (если в них загрузок нет — по\n"
               "                  последней до них), события и измерения с датой в этих\n"
               "                  пределах, затем воздействие газа, тревоги (по газам и каждая\n"
               "                  с пиком), сроки калибровки и использование с просроченной\n"
               "                  калибровкой; в заголовке — газоанализатор и пределы дат\n") +
           cliOptionHelp() +
           QStringLiteral(
               "\n"
               "Числа печатаются с десятичным разделителем системного языка (LC_ALL, LANG).\n"
               "\n"
               "Файл записи (--replay): по строке на ответ, по порядку для каждой команды:\n"
               "  # комментарий; пустые строки пропускаются\n"
               "  JregisterCMD 03 00 6D 1F 4A 00 ... | 02 05 13 ...   ответ на запрос основных "
               "данных\n"
               "  KrecordCMD none                                    на этот запрос нет ответа\n"
               "  MdataCMD 03 00 09 1F 4D 00 00 00 | ! | 0A 0B        «|» разделяет уведомления,\n"
               "                                                     «!» — уведомление с ошибкой\n"
               "Запрос, для которого строк не осталось, остаётся без ответа.\n"
               "\n"
               "Код завершения:\n"
               "  0  всё считано; для all также записан файл\n"
               "  1  сбой (сообщение в stderr; записи, считанные до сбоя, всё равно напечатаны,\n"
               "     CSV-файл остаётся): прибор не ответил на запрос основных данных, прибор\n"
               "     перестал отвечать посреди архива, блок архива пришёл без части записей,\n"
               "     устройство не найдено или у него нет службы газоанализатора, связь не\n"
               "     установлена или потеряна, адаптер Bluetooth недоступен (scan), файл записи\n"
               "     неверен, CSV-файл нельзя создать или дописать; для all также: файл не\n"
               "     записан либо содержит не всё, что хранит прибор; с --history также:\n"
               "     основные данные не считаны или загрузку не удалось сохранить (таблицы всё\n"
               "     равно напечатаны, файлы записаны, история не изменена); для history:\n"
               "     история недоступна, её нельзя создать или прочитать; для history export\n"
               "     также: газоанализатора нет в истории, файл не записан или в него не попали\n"
               "     записи неверной длины\n"
               "  2  неверные аргументы\n"
               "\n"
               "Примеры:\n"
               "  zuvgaz-cli scan\n"
               "  zuvgaz-cli --device ZUV-0815 events --csv события.csv\n"
               "  zuvgaz-cli --simulate main\n"
               "  zuvgaz-cli --simulate --sim-events 47 events --csv события.csv\n"
               "  zuvgaz-cli --device ZUV-0815 events --fast --log 2> обмен.log\n"
               "  zuvgaz-cli --replay запись.replay measurements --tsv > измерения.tsv\n"
               "  zuvgaz-cli --simulate all --pdf отчёт.pdf --fio \"Иванов И. И.\"\n"
               "  zuvgaz-cli --device ZUV-0815 --history sqlite:история.sqlite all\n"
               "  zuvgaz-cli --history sqlite:история.sqlite history import *.replay\n"
               "  zuvgaz-cli --history postgresql://оператор@сервер/zuvgaz history events \\\n"
               "             --device 0.18.52.86 --from 2026-01-01 --tsv > события.tsv\n"
               "  zuvgaz-cli --history sqlite:история.sqlite history due --within 30\n"
               "  zuvgaz-cli --history sqlite:история.sqlite history alarms --from 2026-01-01 \\\n"
               "             --to 2026-03-31\n"
               "  zuvgaz-cli --history sqlite:история.sqlite history overdue-use --from "
               "2026-01-01\n"
               "  zuvgaz-cli --history sqlite:история.sqlite history export --device 20240105 "
               "\\\n"
               "             --from 2026-01-01 --to 2026-03-31 --pdf квартал.pdf\n"
               "  LC_ALL=C.UTF-8 zuvgaz-cli --replay запись.replay main --log 2> обмен.log\n");
}

QString cliVersion() {
    // The trailing newline lets the text be written out unchanged as one line.
    return QStringLiteral("zuvgaz-cli, версия ") + programVersion() + u'\n';
}
