#!/usr/bin/env python3
"""The figures of bench/realworld.sh from the answers of `miltea-lookup --json batch` and `--json check`.

  realworld_report.py SETS_DIR ADDRESS_ANSWERS CHECK_ANSWERS MISSES_FILE BATCH_TIME

Standard library only. A row is right when the best answer's code is the code its publisher gave (digits only,
width folded); a miss is any other row, no answer included. The hand verdicts of misses are read from
SETS_DIR/address-misses.tsv and of the check's non-ok rows from SETS_DIR/organisation-verdicts.tsv.
"""
import collections
import json
import os
import sys
import unicodedata

BANDS = ((95, 101), (90, 95), (80, 90), (70, 80), (60, 70), (50, 60), (0, 50))


def read_tsv(path):
    if not os.path.exists(path):
        return []
    lines = [line.rstrip("\n").split("\t") for line in open(path, encoding="utf-8")]
    return [dict(zip(lines[0], line)) for line in lines[1:]]


def digits(code):
    folded = unicodedata.normalize("NFKC", code)
    only = "".join(ch for ch in folded if ch.isdigit())
    return only if len(only) == 7 else None


def share(part, whole):
    return f"{100.0 * part / whole:6.2f}%" if whole else "     -"


def answers(path):
    result = []
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if line:
            result.append(json.loads(line))
    return result


class Row:
    def __init__(self, record, answer):
        self.record = record
        self.given = digits(record["code"])
        self.business = False  # the given code is in the business list
        self.area = False  # the given code is in the list of ordinary codes
        items = answer.get("items", []) if answer else []
        self.codes = [item.get("code", "") for item in items]
        self.best = items[0] if items else None
        self.confidence = int(self.best.get("confidence", 0)) if self.best else None
        self.right = bool(self.best) and self.best.get("code") == self.given
        self.among = self.given in self.codes


def address_figures(sets, answers_path, misses_path, batch_time):
    records = read_tsv(os.path.join(sets, "addresses.tsv"))
    given_answers = answers(answers_path)
    expected = (len(records) + 2 * sum(digits(r["code"]) is not None for r in records)
                + sum(bool(r["prefecture"]) for r in records))
    if len(given_answers) != expected:
        print(f"note: {expected} answers expected, {len(given_answers)} given; rows without one count as no answer")
    rows = [Row(r, given_answers[i] if i < len(given_answers) else None) for i, r in enumerate(records)]
    rest = iter(given_answers[len(records):])
    for r in rows:
        if r.given is not None:
            r.business = bool(next(rest, {}).get("items"))
            r.area = bool(next(rest, {}).get("items"))
    without = [(r, Row(r.record, next(rest, None))) for r in rows if r.record["prefecture"]]
    malformed = [r for r in rows if r.given is None]
    rows = [r for r in rows if r.given is not None]
    verdicts = {(v["source"], v["row"]): v for v in read_tsv(os.path.join(sets, "address-misses.tsv"))}
    print(f"Real-world addresses: {len(rows)} pairs from {len(set(r.record['source'] for r in rows))} sources"
          f" ({len(malformed)} more whose given code is not 7 digits, left out); one batch process, {batch_time}")
    summary(rows, verdicts, "  ")
    print("\nPer source:")
    print(f"  {'source':<22} {'pairs':>6} {'best=given':>11} {'among':>9} {'none':>5} {'ours':>5}")
    for source in sorted(set(r.record["source"] for r in rows)):
        part = [r for r in rows if r.record["source"] == source]
        ours = sum(1 for r in part if not r.right and verdict_of(r, verdicts) == "ours")
        print(f"  {source:<22} {len(part):>6} {share(sum(r.right for r in part), len(part)):>11}"
              f" {share(sum(r.among for r in part), len(part)):>9} {sum(r.best is None for r in part):>5} {ours:>5}")
    print("\nPer sample (`even`: rows spread evenly over a list, so its figures stand for the list; the others were"
          " picked for a hard form):")
    print(f"  {'sample':<22} {'pairs':>6} {'best=given':>11} {'among':>9} {'none':>5} {'ours':>5} {'ours/fair':>10}")
    for sample in sorted(set(r.record["sample"] for r in rows)):
        part = [r for r in rows if r.record["sample"] == sample]
        ours = sum(1 for r in part if not r.right and verdict_of(r, verdicts) == "ours")
        fair = sum(1 for r in part if r.right or verdict_of(r, verdicts) not in ("source-wrong", "source-vague", "business-code"))
        print(f"  {sample:<22} {len(part):>6} {share(sum(r.right for r in part), len(part)):>11}"
              f" {share(sum(r.among for r in part), len(part)):>9} {sum(r.best is None for r in part):>5} {ours:>5}"
              f" {share(ours, fair):>10}")
    without_prefecture(without)
    confidence_figures(rows, verdicts)
    write_misses(rows, verdicts, misses_path)


def without_prefecture(pairs):
    """The addresses whose list names their prefecture, asked as published (without it)."""
    pairs = [(with_it, alone) for with_it, alone in pairs if with_it.given is not None]
    right = sum(alone.right for _, alone in pairs)
    lost = sum(with_it.right and not alone.right for with_it, alone in pairs)
    gained = sum(alone.right and not with_it.right for with_it, alone in pairs)
    print(f"\nAsked as published, without the prefecture the list gives ({len(pairs)} addresses): best = given"
          f" {right} ({share(right, len(pairs)).strip()}); right only with the prefecture {lost}, only without it {gained};"
          f" no answer {sum(alone.best is None for _, alone in pairs)}")


def verdict_of(row, verdicts):
    """The hand verdict of a miss; where there is none, what the lists alone tell: a given code that only the
    business list holds is that establishment's own code, which no address can give (business-code)."""
    verdict = verdicts.get((row.record["source"], row.record["row"]))
    if verdict:
        return verdict["verdict"]
    if row.business and not row.area:
        return "business-code"
    return None


def summary(rows, verdicts, indent):
    total = len(rows)
    right = sum(r.right for r in rows)
    misses = [r for r in rows if not r.right]
    kinds = collections.Counter(verdict_of(r, verdicts) or "not yet read" for r in misses)
    fair = total - kinds["source-wrong"] - kinds["source-vague"] - kinds["business-code"]
    print(f"{indent}best answer is the given code:   {right:>6} {share(right, total)}")
    print(f"{indent}given code among the candidates: {sum(r.among for r in rows):>6} {share(sum(r.among for r in rows), total)}")
    print(f"{indent}no answer:                       {sum(r.best is None for r in rows):>6} {share(sum(r.best is None for r in rows), total)}")
    print(f"{indent}misses:                          {len(misses):>6} {share(len(misses), total)}")
    print(f"{indent}given code only in the business list: {sum(r.business and not r.area for r in rows)};"
          f" in neither list: {sum(not r.business and not r.area for r in rows)}")
    for kind in ("business-code", "source-wrong", "source-vague", "ours", "not yet read"):
        print(f"{indent}  {kind:<30} {kinds[kind]:>6} {share(kinds[kind], total)}")
    print(f"{indent}ours, of the pairs left without business codes and wrong or vague sources: {kinds['ours']} of {fair}"
          f" = {share(kinds['ours'], fair).strip()}")
    classes = collections.Counter(verdicts[(r.record["source"], r.record["row"])]["class"] for r in misses
                                  if verdict_of(r, verdicts) == "ours")
    if classes:
        print(f"{indent}ours by class: " + ", ".join(f"{k} {n}" for k, n in classes.most_common()))


def confidence_figures(rows, verdicts):
    answered = [r for r in rows if r.best is not None]
    fair = [r for r in answered if r.right or verdict_of(r, verdicts) not in ("source-wrong", "source-vague", "business-code")]
    print("\nPer confidence of the best answer (right = the given code; 'fair' leaves out misses whose given code is"
          " a business code or read as source-wrong or source-vague):")
    print(f"  {'confidence':<11} {'answers':>8} {'right':>7} {'share':>8}   {'fair':>6} {'right':>6} {'share':>8}")
    for value in sorted(set(r.confidence for r in answered), reverse=True):
        show_band(str(value), [r for r in answered if r.confidence == value], [r for r in fair if r.confidence == value])
    print("  bands:")
    for low, high in BANDS:
        label = f"{low}-{min(high, 100) - (0 if high > 100 else 1)}"
        show_band(label, [r for r in answered if low <= r.confidence < high], [r for r in fair if low <= r.confidence < high])


def show_band(label, part, fair):
    right = sum(r.right for r in part)
    fair_right = sum(r.right for r in fair)
    print(f"  {label:<11} {len(part):>8} {right:>7} {share(right, len(part)):>8}   {len(fair):>6} {fair_right:>6}"
          f" {share(fair_right, len(fair)):>8}")


def asked(record):
    """The address as the benchmark asks it: the list's prefecture before an address that does not write it."""
    prefecture, address = record["prefecture"], record["address"]
    return address if address.lstrip().startswith(prefecture) else prefecture + address


def write_misses(rows, verdicts, path):
    with open(path, "w", encoding="utf-8") as out:
        out.write("source\trow\tgiven\tgiven_in\tours\tconfidence\tcandidates\tgiven_among\tour_place\tverdict\tclass"
                  "\taddress\tname\n")
        for r in rows:
            if r.right:
                continue
            v = verdicts.get((r.record["source"], r.record["row"]), {})
            place = "".join(r.best.get(k, "") for k in ("prefecture", "city", "town")) if r.best else ""
            stale = v and v.get("ours") != (r.best.get("code") if r.best else "")
            given_in = "+".join(k for k, f in (("area", r.area), ("business", r.business)) if f) or "neither"
            out.write("\t".join((r.record["source"], r.record["row"], r.given, given_in, r.best.get("code") if r.best else "",
                                 str(r.confidence if r.best else ""), str(len(r.codes)), "yes" if r.among else "no",
                                 place, (verdict_of(r, verdicts) or "") + (" (answer changed since read)" if stale else ""),
                                 v.get("class", ""), asked(r.record), r.record["name"]))
                      + "\n")
    print(f"\nMisses written to {path}")


def check_figures(sets, check_path):
    records = read_tsv(os.path.join(sets, "organisations.tsv"))
    results = answers(check_path)
    verdicts = {(v["source"], v["row"]): v for v in read_tsv(os.path.join(sets, "organisation-verdicts.tsv"))}
    statuses = collections.Counter(r.get("status") for r in results)
    print(f"\nOrganisations through `check`: {len(records)} rows, {len(results)} answers")
    print("  statuses: " + ", ".join(f"{k} {n}" for k, n in statuses.most_common()))
    judged = collections.Counter()
    classes = collections.Counter()
    unread = 0
    for result in results:
        if result.get("status") == "ok":
            continue
        record = records[int(result["row"]) - 1]
        verdict = verdicts.get((record["source"], record["row"]))
        # A verdict read for another answer than today's is not counted as read.
        if verdict and verdict["status"] == result.get("status") and verdict["ours"] == (result.get("code") or ""):
            judged[verdict["verdict"]] += 1
            if verdict["verdict"] in ("false-alarm", "wrong-suggestion"):
                classes[(verdict["verdict"], verdict["class"])] += 1
        else:
            unread += 1
    for kind, count in judged.most_common():
        print(f"  non-ok, read as {kind:<22} {count:>5} {share(count, len(records))}")
    print(f"  non-ok, not yet read             {unread:>5}")
    right_given = statuses["ok"] + judged["false-alarm"]
    print(f"  right codes flagged: {judged['false-alarm']} of {right_given} (the ok rows and the false alarms)"
          f" = {share(judged['false-alarm'], right_given).strip()}; wrong suggestions: {judged['wrong-suggestion']}")
    for (kind, name), count in classes.most_common():
        print(f"    {kind:<17} {name:<45} {count:>4}")
    check_bands(results, records, verdicts)
    return results, records


# Answers at this confidence or more are taken without a look (RowAnswer::AutomaticAccept); the window's
# 要確認 shows the others.
AUTOMATIC_ACCEPT = 90


def check_bands(results, records, verdicts):
    """Per confidence band, the share of the check's answers that are right: an ok row (the given code, which
    reading found right in every ok row) or a flag read as right; a false alarm or a wrong suggestion is wrong;
    vague and unread answers are left out. Rows with no code are shown apart."""
    bands = collections.defaultdict(lambda: [0, 0, 0])
    below = 0
    for result in results:
        record = records[int(result["row"]) - 1]
        confidence = int(result.get("confidence") or 0)
        ok = result.get("status") == "ok"
        below += 0 if ok and confidence >= AUTOMATIC_ACCEPT else 1
        if not result.get("code"):
            bands["no code"][2] += 1
            continue
        band = "100" if confidence == 100 else f"{confidence // 10 * 10}-{confidence // 10 * 10 + 9}"
        verdict = verdicts.get((record["source"], record["row"]))
        read = verdict and verdict["status"] == result.get("status") and verdict["ours"] == result.get("code")
        kind = "ok" if ok else verdict["verdict"] if read else "unread"
        if kind in ("ok", "right-flag"):
            bands[band][0] += 1
        elif kind in ("false-alarm", "wrong-suggestion"):
            bands[band][1] += 1
        else:
            bands[band][2] += 1
    print(f"  per confidence band (right / wrong / left out: vague, unread or no code); below {AUTOMATIC_ACCEPT}"
          f" or not ok, shown by 要確認: {below}")
    for band in sorted(bands, key=lambda b: (b == "no code", -int(b.split("-")[0]) if b != "no code" else 0)):
        right, wrong, other = bands[band]
        print(f"    {band:<8} {right:>5} / {wrong:>3} / {other:>3}  {share(right, right + wrong)}")


def write_check_rows(results, records, path):
    with open(path, "w", encoding="utf-8") as out:
        out.write("source\trow\tgiven\tstatus\tcode\tcode_kind\tconfidence\treasons\tname\taddress\n")
        for result in results:
            if result.get("status") == "ok":
                continue
            record = records[int(result["row"]) - 1]
            out.write("\t".join((record["source"], record["row"], record["郵便番号"], result.get("status", ""),
                                 result.get("code") or "", result.get("code_kind") or "", str(result.get("confidence", "")),
                                 " / ".join(result.get("reasons", [])), record["名称"],
                                 record["都道府県"] + record["住所"])) + "\n")
    print(f"Non-ok check rows written to {path}")


def main(sets, address_answers, check_answers, misses_path, batch_time):
    address_figures(sets, address_answers, misses_path, batch_time)
    results, records = check_figures(sets, check_answers)
    root, ext = os.path.splitext(misses_path)
    write_check_rows(results, records, f"{root}-check{ext or '.tsv'}")


if __name__ == "__main__":
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    main(*sys.argv[1:])
