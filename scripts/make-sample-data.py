#!/usr/bin/env python3
"""Writes the sample list data/JIGYOSYO.CSV that ships with the program.

The establishments are invented; the prefectures, cities and municipality codes are real. The
file has the layout of Japan Post's list of individual postal codes: 13 fields per record, code
page 932, CR LF line ends, no header, grouped by prefecture in municipality-code order.

It also holds the cases the lookups have to get right:
  - establishments carrying several codes with identical place entries (twelfth field 1, 2, 3),
  - codes that fall inside another prefecture's code range (Aomori inside Hokkaido's range, a
    Sagamihara code inside Tokyo's range), and one code carried in two prefectures,
  - names with NEC special characters (㈱, Ⅱ) and an IBM extension character (髙).

The output is the same on every run: the only randomness comes from a fixed seed.
Usage: make-sample-data.py [output path]   (default: data/JIGYOSYO.CSV beside scripts/)
"""

import pathlib
import random
import sys

SEED = 20260715
RECORDS_PER_CITY = (8, 12)

# Prefecture, then its cities: municipality code, city, city reading, post office, code prefixes.
PREFECTURES = [
    ("北海道", [
        ("01101", "札幌市中央区", "ｻﾂﾎﾟﾛｼﾁﾕｳｵｳｸ", "札幌中央", ["060"]),
        ("01102", "札幌市北区", "ｻﾂﾎﾟﾛｼｷﾀｸ", "札幌北", ["001", "002"]),
        ("01202", "函館市", "ﾊｺﾀﾞﾃｼ", "函館中央", ["040"]),
        ("01204", "旭川市", "ｱｻﾋｶﾜｼ", "旭川中央", ["070", "078"]),
    ]),
    ("青森県", [
        ("02201", "青森市", "ｱｵﾓﾘｼ", "青森中央", ["030"]),
        ("02202", "弘前市", "ﾋﾛｻｷｼ", "弘前", ["036"]),
        ("02203", "八戸市", "ﾊﾁﾉﾍｼ", "八戸", ["031"]),
    ]),
    ("宮城県", [
        ("04101", "仙台市青葉区", "ｾﾝﾀﾞｲｼｱｵﾊﾞｸ", "仙台中央", ["980"]),
        ("04202", "石巻市", "ｲｼﾉﾏｷｼ", "石巻", ["986"]),
        ("04203", "塩竈市", "ｼｵｶﾞﾏｼ", "塩釜", ["985"]),
    ]),
    ("東京都", [
        ("13101", "千代田区", "ﾁﾖﾀﾞｸ", "神田", ["100", "101"]),
        ("13104", "新宿区", "ｼﾝｼﾞﾕｸｸ", "新宿", ["160", "169"]),
        ("13201", "八王子市", "ﾊﾁｵｳｼﾞｼ", "八王子", ["192"]),
        ("13209", "町田市", "ﾏﾁﾀﾞｼ", "町田", ["194"]),
        ("13223", "武蔵村山市", "ﾑｻｼﾑﾗﾔﾏｼ", "武蔵村山", ["208"]),
    ]),
    ("神奈川県", [
        ("14101", "横浜市鶴見区", "ﾖｺﾊﾏｼﾂﾙﾐｸ", "鶴見", ["230"]),
        ("14131", "川崎市川崎区", "ｶﾜｻｷｼｶﾜｻｷｸ", "川崎港", ["210"]),
        ("14153", "相模原市緑区", "ｻｶﾞﾐﾊﾗｼﾐﾄﾞﾘｸ", "相模原", ["252", "199"]),
    ]),
    ("愛知県", [
        ("23101", "名古屋市千種区", "ﾅｺﾞﾔｼﾁｸｻｸ", "千種", ["464"]),
        ("23201", "豊橋市", "ﾄﾖﾊｼｼ", "豊橋", ["440"]),
        ("23202", "岡崎市", "ｵｶｻﾞｷｼ", "岡崎", ["444"]),
    ]),
    ("京都府", [
        ("26101", "京都市北区", "ｷﾖｳﾄｼｷﾀｸ", "京都北", ["603"]),
        ("26201", "福知山市", "ﾌｸﾁﾔﾏｼ", "福知山", ["620"]),
        ("26202", "舞鶴市", "ﾏｲﾂﾞﾙｼ", "西舞鶴", ["624"]),
    ]),
    ("大阪府", [
        ("27127", "大阪市北区", "ｵｵｻｶｼｷﾀｸ", "大阪北", ["530"]),
        ("27203", "豊中市", "ﾄﾖﾅｶｼ", "豊中", ["560"]),
        ("27205", "吹田市", "ｽｲﾀｼ", "吹田", ["564"]),
    ]),
    ("福岡県", [
        ("40131", "福岡市東区", "ﾌｸｵｶｼﾋｶﾞｼｸ", "福岡東", ["812", "813"]),
        ("40202", "大牟田市", "ｵｵﾑﾀｼ", "大牟田", ["836"]),
        ("40203", "久留米市", "ｸﾙﾒｼ", "久留米", ["830"]),
    ]),
    ("沖縄県", [
        ("47201", "那覇市", "ﾅﾊｼ", "那覇中央", ["900"]),
        ("47205", "宜野湾市", "ｷﾞﾉﾜﾝｼ", "宜野湾", ["901"]),
        ("47211", "沖縄市", "ｵｷﾅﾜｼ", "沖縄", ["904"]),
    ]),
]

# Invented trade names and their readings in half-width katakana.
TRADE_NAMES = [
    ("さくら商事", "ｻｸﾗｼﾖｳｼﾞ"), ("みどり製作所", "ﾐﾄﾞﾘｾｲｻｸｼﾖ"), ("ひかり物産", "ﾋｶﾘﾌﾞﾂｻﾝ"),
    ("あおば工業", "ｱｵﾊﾞｺｳｷﾞﾖｳ"), ("つばさ運輸", "ﾂﾊﾞｻｳﾝﾕ"), ("かえで建設", "ｶｴﾃﾞｹﾝｾﾂ"),
    ("はるか電機", "ﾊﾙｶﾃﾞﾝｷ"), ("いずみ食品", "ｲｽﾞﾐｼﾖｸﾋﾝ"), ("こだま印刷", "ｺﾀﾞﾏｲﾝｻﾂ"),
    ("すずらん薬品", "ｽｽﾞﾗﾝﾔｸﾋﾝ"), ("ほしぞら通信", "ﾎｼｿﾞﾗﾂｳｼﾝ"), ("やまびこ産業", "ﾔﾏﾋﾞｺｻﾝｷﾞﾖｳ"),
    ("わかば不動産", "ﾜｶﾊﾞﾌﾄﾞｳｻﾝ"), ("なぎさ精機", "ﾅｷﾞｻｾｲｷ"), ("あさなぎ化学", "ｱｻﾅｷﾞｶｶﾞｸ"),
    ("もみじ繊維", "ﾓﾐｼﾞｾﾝｲ"), ("ふたば商会", "ﾌﾀﾊﾞｼﾖｳｶｲ"), ("しらゆき乳業", "ｼﾗﾕｷﾆﾕｳｷﾞﾖｳ"),
    ("かがやき保険", "ｶｶﾞﾔｷﾎｹﾝ"), ("せせらぎ設計", "ｾｾﾗｷﾞｾﾂｹｲ"), ("あけぼの製菓", "ｱｹﾎﾞﾉｾｲｶ"),
    ("たんぽぽ保育", "ﾀﾝﾎﾟﾎﾟﾎｲｸ"), ("くすのき医療", "ｸｽﾉｷｲﾘﾖｳ"), ("ゆうなぎ観光", "ﾕｳﾅｷﾞｶﾝｺｳ"),
    ("まほろば出版", "ﾏﾎﾛﾊﾞｼﾕﾂﾊﾟﾝ"), ("そよかぜ電設", "ｿﾖｶｾﾞﾃﾞﾝｾﾂ"), ("にじいろ工房", "ﾆｼﾞｲﾛｺｳﾎﾞｳ"),
    ("はなみずき興業", "ﾊﾅﾐｽﾞｷｺｳｷﾞﾖｳ"), ("ことぶき物流", "ｺﾄﾌﾞｷﾌﾞﾂﾘﾕｳ"), ("おおぞら航測", "ｵｵｿﾞﾗｺｳｿｸ"),
]

# Forms of the establishment name: (kanji with {n}, reading with {k}); {c}/{ck} is the city.
NAME_FORMS = [
    ("株式会社　{n}", "ｶﾌﾞｼｷｶﾞｲｼﾔ {k}"),
    ("{n}　株式会社", "{k} ｶﾌﾞｼｷｶﾞｲｼﾔ"),
    ("（株）　{n}", "ｶ) {k}"),
    ("有限会社　{n}", "ﾕｳｹﾞﾝｶﾞｲｼﾔ {k}"),
    ("株式会社　{n}　{c}営業所", "ｶﾌﾞｼｷｶﾞｲｼﾔ {k} {ck}ｴｲｷﾞﾖｳｼﾖ"),
    ("{n}協同組合", "{k}ｷﾖｳﾄﾞｳｸﾐｱｲ"),
    ("一般社団法人　{n}協会", "ｲﾂﾊﾟﾝｼﾔﾀﾞﾝﾎｳｼﾞﾝ {k}ｷﾖｳｶｲ"),
]
NEC_NAME_FORMS = [
    ("㈱{n}", "ｶ) {k}"),
    ("株式会社　{n}　第Ⅱ工場", "ｶﾌﾞｼｷｶﾞｲｼﾔ {k} ﾀﾞｲﾆｺｳｼﾞﾖｳ"),
    ("髙森{n}　株式会社", "ﾀｶﾓﾘ{k} ｶﾌﾞｼｷｶﾞｲｼﾔ"),
]

TOWN_AREAS = ["本町", "中央", "栄町", "緑町", "旭町", "幸町", "新町", "元町", "若葉", "松原", "桜木町", "東町"]
# Python's cp932 codec writes IBM extension characters in their NEC-selected rows (EDxx/EExx);
# Windows and iconv write them in the IBM rows (FAxx-FCxx), as is done here.
IBM_ROWS = {"髙": b"\xfb\xfc"}
FULL_WIDTH_DIGITS = str.maketrans("0123456789", "０１２３４５６７８９")


def full_width(number):
    return str(number).translate(FULL_WIDTH_DIGITS)


def address_detail(rng, office, po_box):
    detail = f"{full_width(rng.randint(1, 9))}丁目{full_width(rng.randint(1, 30))}－{full_width(rng.randint(1, 20))}"
    if po_box:
        detail += f"（{office}郵便局私書箱第{full_width(rng.randint(1, 200))}号）"
    return detail


class CodePool:
    """Hands out distinct 7-digit codes below a 3-digit prefix."""

    def __init__(self, rng):
        self.rng = rng
        self.used = set()

    def take(self, prefix):
        while True:
            code = f"{prefix}{self.rng.randint(8500, 8799):04d}"
            if code not in self.used:
                self.used.add(code)
                return code


def record(muni, kana, name, prefecture, city, town, detail, code, office, flags):
    quoted = [kana, name, prefecture, city, town, detail, code, f"{code[:3]}  ", office]
    return [muni] + [f'"{value}"' for value in quoted] + [str(flag) for flag in flags]


def establishment(rng, city, city_kana, special):
    trade, trade_kana = rng.choice(TRADE_NAMES)
    form, form_kana = rng.choice(NEC_NAME_FORMS if special else NAME_FORMS)
    name = form.format(n=trade, c=city)
    kana = form_kana.format(k=trade_kana, ck=city_kana)
    return name, kana


def city_records(rng, codes, prefecture, city_entry, multi_code, special):
    muni, city, city_kana, office, prefixes = city_entry
    rows = []
    for i in range(rng.randint(*RECORDS_PER_CITY)):
        name, kana = establishment(rng, city, city_kana, special and i == 0)
        town = rng.choice(TOWN_AREAS)
        po_box = rng.random() < 0.1
        detail = address_detail(rng, office, po_box)
        count = rng.choice([2, 3]) if multi_code and i == 1 else 1
        for n in range(count):
            marker = n + 1 if count > 1 else 0
            code = codes.take(rng.choice(prefixes))
            rows.append((kana, record(muni, kana, name, prefecture, city, town, detail, code, office,
                                      (int(po_box), marker, 0))))
    rows.sort(key=lambda row: row[0])
    return [row for _, row in rows]


def shared_code_records(codes):
    """One code carried in two prefectures: a Tokyo record and a Kanagawa record in Tokyo's range."""
    code = codes.take("194")
    tokyo = record("13209", "ｶﾌﾞｼｷｶﾞｲｼﾔ ｻｶｲｶﾞﾜﾌﾞﾂﾘﾕｳ", "株式会社　さかいがわ物流", "東京都", "町田市",
                   "鶴間", address_detail(random.Random(1), "町田", False), code, "町田", (0, 0, 0))
    kanagawa = record("14153", "ｶﾌﾞｼｷｶﾞｲｼﾔ ｻｶｲｶﾞﾜﾌﾞﾂﾘﾕｳ ｻｶﾞﾐﾊﾗｼﾞｷﾞﾖｳｼﾖ",
                      "株式会社　さかいがわ物流　相模原事業所", "神奈川県", "相模原市緑区", "橋本",
                      address_detail(random.Random(2), "相模原", False), code, "相模原", (0, 0, 0))
    return {"13209": tokyo, "14153": kanagawa}


def all_records():
    rng = random.Random(SEED)
    codes = CodePool(rng)
    shared = shared_code_records(codes)
    rows = []
    for p, (prefecture, cities) in enumerate(PREFECTURES):
        for c, city_entry in enumerate(cities):
            city_rows = city_records(rng, codes, prefecture, city_entry, multi_code=(p % 3 == c),
                                     special=(p % 4 == c))
            if city_entry[0] in shared:
                city_rows.append(shared[city_entry[0]])
            rows.extend(city_rows)
    return rows


def encode_cp932(text):
    data = text.encode("cp932")
    for char, ibm in IBM_ROWS.items():
        data = data.replace(char.encode("cp932"), ibm)
    return data


def main():
    default = pathlib.Path(__file__).resolve().parent.parent / "data" / "JIGYOSYO.CSV"
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    text = "".join(",".join(row) + "\r\n" for row in all_records())
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_bytes(encode_cp932(text))


if __name__ == "__main__":
    main()
